-- String building with concatenation, lengths and comparisons (see string_build.asm).
i = 0
total = 0
count = 0
acc = ""
line = ""
while i < 300000 do
  line = "item" .. i .. ":" .. i % 10
  total = total + #line
  if line < "item5" then count = count + 1 end
  acc = acc .. line
  if #acc > 200 then acc = "" end
  i = i + 1
end
print(total * 1000000 + count)
