-- An array-like table filled, walked and indexed (see array_table.asm).
t = {}
i = 0
while i < 200000 do
  t[i] = i * 2
  i = i + 1
end
s = 0
for _, v in pairs(t) do
  s = s + v
end
i = 0
while i < 200000 do
  s = s + t[(i * 7) % 200000]
  i = i + 1
end
print(s)
