-- An array-like table of 1,000,000 elements filled, walked and indexed (see array_1m.asm).
t = {}
i = 0
while i < 1000000 do
  t[i] = i * 2
  i = i + 1
end
s = 0
for _, v in pairs(t) do
  s = s + v
end
i = 0
while i < 1000000 do
  s = s + t[(i * 7) % 1000000]
  i = i + 1
end
print(s)
