-- Slicing a large string (see string_slice.asm); positions there count from 0.
big = ""
k = 0
while k < 6000 do
  big = big .. "item" .. k .. ";"
  k = k + 1
end
i = 0
total = 0
acc = ""
while i < 40000 do
  p = (i * 37) % 50000
  piece = string.sub(big, p + 1, p + 8)
  total = total + #piece + (string.find(big, ";", p + 1, true) - 1) - p + #big
  acc = acc .. piece
  if #acc > 200 then acc = "" end
  i = i + 1
end
print(total)
