#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/), the regressions among them.

Inputs are decisions in the order the targets read them: a flag is one byte, a choice below n is two
bytes (little endian, taken modulo n), a text is a length choice and the bytes. Inputs that a fuzzing run
found faults with are kept beside these as files of their own; this script leaves them alone."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def flag(v):
    return bytes([1 if v else 0])


def below(n):
    return bytes([n & 0xFF, (n >> 8) & 0xFF])


def text(s):
    data = s.encode('latin-1') if isinstance(s, str) else s
    return below(len(data)) + data


def raw(s):
    return s.encode('latin-1')


def write(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data.encode('latin-1') if isinstance(data, str) else data)


# ---- Documents -----------------------------------------------------------------------------------
write('document', 'nested', '0\r\n{<+}1\r\n{<-}2\r\n3\r\n{>>}4\r\n{>>}5\r\n6\r\n')
write('document', 'line_breaks', 'a\r\nb\rc\nd')
write('document', 'orphan_closer_and_open_ends', 'a\r\nb\r\n{>>}c\r\n{<+}d\r\n{<-}e\r\n')
write('document', 'doubled_markers', '{<+}{>>}a\r\n{<-}{<+}b\r\n{>>}{>>}c\r\n')
write('document', 'nul_and_blanks', 'ab\0cd  \r\n\t\0\r\n{<+}x\0\r\n{>>}y \t\r\n')
write('document', 'empty', '')

# ---- Syntax files --------------------------------------------------------------------------------
write('syntax_file', 'defaults',
      'SyntaxVersion=1.0\r\nLitString="\r\nLitILComment=;\r\nLitMLCommentB={\r\nLitMLCommentE=}\r\n'
      'LitELCommentB=/*\r\nLitELCommentE=*/\r\nLitHexPrefix=#\r\nFore1=clWindowText\r\nBack7=$00FFEEDD\r\n'
      'Style2=BI\r\n')
write('syntax_file', 'wrong_version', 'SyntaxVersion=0.9\r\nLitString=\'\r\n')
write('syntax_file', 'odd_values', 'SyntaxVersion=1.0\r\nFore300=red\r\nBack5=$zz\r\nLitString=\r\n=\r\n\0=1\r\n')

# ---- Profiles ------------------------------------------------------------------------------------
write('profile', 'recent', text('Recent') + text('File1') + text('a.asm') +
      raw('[Recent]\r\nFile1=b.asm\r\n[Main]\r\nFont=Courier\r\n'))
write('profile', 'new_section', text('Emul') + text('Path') + text('x') + raw('; comment\r\n[Main\r\nk = v \r\n'))
write('profile', 'case_and_duplicates', text('main') + text('KEY') + text('2') +
      raw('[MAIN]\r\nkey=1\r\n[Main]\r\nkey=3\r\nlone\rcr\n'))

# ---- Tokenizers ----------------------------------------------------------------------------------
z80 = 'start: ld a,(ix+5) ; load\r\n{ multi\r\nline } ld hl,#1F /* long\r\n comment */ db "str\r\n1.5e3 @x ^y\r\n'
write('tokenizer', 'characters', bytes([0x7F]) + flag(False) + bytes([254]) + z80.encode('latin-1'))
write('tokenizer', 'words', bytes([0xFF]) + flag(False) + bytes([253]) + z80.encode('latin-1'))
write('tokenizer', 'empty_markers', bytes([0xFF]) + flag(True) + b'"' + text('') + text('') + text('') +
      text('/*') + text('') + text('#') + b'.@^' + bytes([255]) + z80.encode('latin-1'))

# ---- Private clipboard pastes --------------------------------------------------------------------
# Positions: a line below 9, a column below its length + 4; then "one point", "caret at the start".
write('paste', 'nested_at_column_0', below(3) + below(0) + flag(True) + flag(False) +
      raw('{<+}a\r\n{<-}b\r\nc\r\n{>>}d\r\n{>>}e'))
write('paste', 'marker_inside_a_line', below(1) + below(4) + flag(True) + flag(False) + raw('{<+}one\r\ntwo\r\n{>>}three\r\n'))
write('paste', 'over_a_section_boundary', below(1) + below(2) + flag(False) + below(5) + below(3) + flag(True) +
      raw('{<-}x\r\n{>>}y'))
write('paste', 'nul_in_lines', below(8) + below(0) + flag(True) + flag(False) + raw('{<+}a\0b\r\nc\r\n{>>}d\0\r\n'))
write('paste', 'unbalanced', below(7) + below(50) + flag(False) + below(2) + below(1) + flag(False) + raw('{>>}a\r\n{<+}b'))

# ---- Editing sequences ---------------------------------------------------------------------------
# The document with sections (lines after loading):
#   0 "start:"  1 "  ld a,(ix+5) ; load  "  2 "loop: djnz loop"  3 "\tnop\t"  4 "  /* long"
#   5 " comment */ ret"  6 "end "  7 the long line  8 ""
# with a section over 1..6 and a collapsed one over 2..4.
TYPE, ENTER, DELETE, BACKSPACE, CLICK, PLACE, SELECT, EXTEND, F5, F6, FOLD, JUMP, PASTE, UNDO, REDO = \
    0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16


def op(code, *parts):
    return below(code) + b''.join(parts)


def point(y, x):
    return below(y) + below(x)


def extend(delta, count, vertical, by_rows):
    return op(EXTEND, below(delta + count + 4), flag(vertical), flag(by_rows))


DOC, EMPTY = flag(True), flag(False)
write('editing', 'enter_before_a_comment_then_indent_and_undo',
      DOC + op(CLICK, point(1, 14)) + op(ENTER) + op(TYPE, text('\t')) + op(UNDO) + op(UNDO))
write('editing', 'enter_after_the_indentation_and_undo', DOC + op(CLICK, point(3, 1)) + op(ENTER) + op(UNDO))
write('editing', 'type_over_a_selection_enter_in_the_blank_undo',
      DOC + op(SELECT, point(6, 1), point(6, 3), flag(False)) + op(TYPE, text('Q')) + op(CLICK, point(6, 2)) +
      op(ENTER) + op(UNDO) + op(UNDO))
write('editing', 'delete_lines_above_a_line_ending_in_blanks',
      DOC + op(CLICK, point(3, 0)) + extend(3, 9, True, False) + op(DELETE) + op(UNDO))
write('editing', 'empty_document_f6_undo_then_lines_and_a_section',
      EMPTY + op(F6, flag(False)) + op(UNDO) + op(TYPE, text('1\r\n2\r\n')) + op(TYPE, text('3\r\n4')) +
      op(CLICK, point(2, 0)) + op(F5) + op(CLICK, point(1, 0)) + op(ENTER) + op(ENTER))
write('editing', 'empty_document_typing_and_undo', EMPTY + op(TYPE, text('x')) + op(UNDO) + op(PLACE, below(3), below(2)))
write('editing', 'refused_f5_then_select_to_the_end_and_back_and_delete',
      DOC + op(SELECT, point(1, 3), point(3, 2), flag(False)) + op(F5) + extend(8, 9, True, False) +
      extend(13, 9, False, False) + extend(-8, 9, True, False) + extend(-13, 9, False, False) + op(DELETE) +
      op(UNDO))
write('editing', 'nul_replaced_and_undone',
      EMPTY + op(TYPE, text(b'ab\0cd')) + op(SELECT, point(0, 1), point(0, 4), flag(False)) + op(TYPE, text('X')) +
      op(UNDO) + op(UNDO))
write('editing', 'typing_in_virtual_space_and_undo', DOC + op(CLICK, point(6, 9)) + op(TYPE, text('x')) + op(UNDO))
write('editing', 'caret_past_the_last_line_and_undo', DOC + op(CLICK, point(7, 3)) + op(PLACE, below(2), below(10)) +
      op(UNDO))
write('editing', 'paste_with_sections_and_fold', DOC + op(CLICK, point(8, 0)) + op(PASTE, text('{<+}a\r\nb\r\n{>>}c\r\n')) +
      op(FOLD, flag(True), flag(False)) + op(JUMP, flag(False)) + op(UNDO))
write('editing', 'shift_down_up_in_virtual_space_then_backspace',
      DOC + op(CLICK, point(0, 9)) + extend(1, 9, True, True) + extend(-1, 9, True, True) + op(BACKSPACE) +
      op(BACKSPACE) + op(BACKSPACE) + op(BACKSPACE))
write('editing', 'jump_and_fold_with_a_selection',
      DOC + op(SELECT, point(0, 1), point(7, 5), flag(False)) + op(JUMP, flag(True)) + extend(2, 9, True, False) +
      op(FOLD, flag(True), flag(False)) + extend(-3, 9, False, False) + op(DELETE) + op(UNDO))
# A redo that waits while the caret leaves a line and trims its blanks, then undo twice: the blank comes
# back once. From the loaded document's line "end " and from an empty document.
write('editing', 'redo_after_a_trim_then_undo_twice',
      DOC + op(CLICK, point(6, 0)) + op(ENTER) + op(CLICK, point(7, 3)) + op(DELETE) + op(UNDO) +
      op(CLICK, point(0, 0)) + op(REDO) + op(UNDO) + op(UNDO))
write('editing', 'empty_document_redo_after_a_trim_then_undo_all',
      EMPTY + op(TYPE, text('a ')) + op(CLICK, point(0, 0)) + op(ENTER) + op(CLICK, point(1, 1)) + op(DELETE) +
      op(UNDO) + op(CLICK, point(0, 0)) + op(REDO) + op(UNDO) + op(UNDO) + op(UNDO))
