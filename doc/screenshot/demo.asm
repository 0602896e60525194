; Border stripes: cycles the border colour while a key is held
        DEVICE ZXSPECTRUM48
        ORG #8000

start   di
        ld sp,#FF00
        call cls
        ei

main    xor a               ; all rows of the keyboard
        in a,(#FE)
        cpl
        and %00011111
        jr z,main
        ld a,(colour)
        inc a
        and 7
        ld (colour),a
        out (#FE),a
        halt
        jr main

cls     ld hl,#4000         ; clear the bitmap
        ld de,#4001
        ld bc,6143
        ld (hl),0
        ldir
        ret

colour  db 0

        SAVESNA "demo.sna",start
