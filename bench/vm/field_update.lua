-- Object field updates (see field_update.asm).
t = {}
t.x = 0
t.y = 1
i = 0
while i < 1000000 do
  t.x = t.x + t.y
  t.y = t.y % 7 + 1
  i = i + 1
end
print(t.x)
