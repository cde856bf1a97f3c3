; An array-like table of 1,000,000 elements: filled by index, walked with an iterator, read back
; in a scattered order (the program is in array_program.inc).
.const ELEMENTS 1000000
.include "array_program.inc"
