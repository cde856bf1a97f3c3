-- Counter loop over global variables (see counter_loop.asm).
i = 0
sum = 0
while i < 2000000 do
  sum = sum + i % 7
  i = i + 1
end
print(sum)
