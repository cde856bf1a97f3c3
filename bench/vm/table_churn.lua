-- Churn of short-lived small tables with cycles (see table_churn.asm).
i = 0
s = 0
while i < 200000 do
  a = {}
  b = {}
  a.v = i
  b.v = i % 3
  a.other = b
  b.other = a
  s = s + a.other.v + b.other.v
  i = i + 1
end
print(s)
