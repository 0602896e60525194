// Shared value types of the editor model: positions, token classes, change sets, options, update flags.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/colors.h"

// A text position: X is a 0-based column (a tab is one column; X may lie beyond the line's end),
// Y a 0-based line index.
struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Ordered by line, then column.
inline bool PointBefore(const TPoint& a, const TPoint& b) { return a.Y < b.Y || (a.Y == b.Y && a.X < b.X); }

// The class of a token. 0..22 are built in; 23..255 come only from the word handler.
using TToken = std::uint8_t;
enum : TToken {
    tokBlank = 0,
    tokText = 1,
    tokString = 2,
    tokStringEnd = 3,
    tokHexValue = 4,
    tokInteger = 5,
    tokFloat = 6,
    tokILComment = 7,
    tokMLCommentBeg = 8,
    tokMLCommentEnd = 9,
    tokELCommentBeg = 10,
    tokELCommentEnd = 11,
    tokEndLine = 12,
    tokParenBeg = 13,
    tokParenEnd = 14,
    tokBrackedBeg = 15,
    tokBracketEnd = 16,
    tokOperator = 17,
    tokPoint = 18,
    tokComma = 19,
    tokReference = 20,
    tokDereference = 21,
    tokReserved = 22,
};

// Font style bits.
using TFontStyles = std::uint8_t;
enum : TFontStyles {
    fsBold = 1 << 0,
    fsItalic = 1 << 1,
    fsUnderline = 1 << 2,
    fsStrikeOut = 1 << 3,
};

// What changed, reported to the control's OnChange.
using TChangedItems = std::uint8_t;
enum : TChangedItems {
    ciText = 1 << 0,
    ciSelection = 1 << 1,
    ciSections = 1 << 2,
    ciUndoStack = 1 << 3,
    ciOptions = 1 << 4,
};
constexpr TChangedItems ciAll = ciText | ciSelection | ciSections | ciUndoStack | ciOptions;

// The nine option switches of an editor control.
using TLXSynMemoOptions = std::uint16_t;
enum : TLXSynMemoOptions {
    smoShowFileNameInTabSheet = 1 << 0,
    smoShowFileNameInFormCaption = 1 << 1,
    smoReadOnly = 1 << 2,
    smoOverwrite = 1 << 3,
    smoSkipSectionsOnCopy = 1 << 4,
    smoSkipSectionsOnPaste = 1 << 5,
    smoAutoGutterWidth = 1 << 6,
    smoWriteMarkersOnSave = 1 << 7,
    smoVSNET_SectionsStyle = 1 << 8,
};

// Work collected while an update bracket of the line store is open, settled when the outermost closes.
using TUpdateFlags = std::uint8_t;
enum : TUpdateFlags {
    ufTextChanged = 1 << 0,
    ufSectionsChanged = 1 << 1,
    ufLayoutDirty = 1 << 2,
    ufReparseAll = 1 << 3,
    ufReplaying = 1 << 4,
    // Re-tokenize the lines that need it without marking the document modified (undo). Gives the same
    // tokens as a full pass, because every line that was not touched is already current.
    ufReparseChanged = 1 << 5,
};

class TLXSyntaxParser;

// The word classification hook: Sender is the line's token list, Word the word, Pos its 1-based column,
// Line the 0-based line index; Token comes in as tokText and may be changed to any value.
using TUserTokenEvent =
    std::function<void(TLXSyntaxParser* sender, std::string_view word, int pos, int line, TToken& token)>;
