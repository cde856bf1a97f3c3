-- Array-like tables of 10,000 elements, 100 rounds (see array_10k.asm).
s = 0
r = 0
while r < 100 do
  t = {}
  i = 0
  while i < 10000 do
    t[i] = i * 2 + r
    i = i + 1
  end
  for _, v in pairs(t) do
    s = s + v
  end
  i = 0
  while i < 10000 do
    s = s + t[(i * 7) % 10000]
    i = i + 1
  end
  r = r + 1
end
print(s)
