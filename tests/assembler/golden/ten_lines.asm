; ten lines: a loop that fills a screen third
SCREEN  equ #4000
        org #6000
start:  ld hl,SCREEN    /* the first byte */ ; and on
        ld b,0
.fill   ld (hl),#FF
	inc hl
        djnz .fill
        jr nz,start
table   db 1,2,3,4,5,6,7,8,9
