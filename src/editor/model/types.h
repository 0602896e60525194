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
inline constexpr TToken tokBlank = 0;
inline constexpr TToken tokText = 1;
inline constexpr TToken tokString = 2;
inline constexpr TToken tokStringEnd = 3;
inline constexpr TToken tokHexValue = 4;
inline constexpr TToken tokInteger = 5;
inline constexpr TToken tokFloat = 6;
inline constexpr TToken tokILComment = 7;
inline constexpr TToken tokMLCommentBeg = 8;
inline constexpr TToken tokMLCommentEnd = 9;
inline constexpr TToken tokELCommentBeg = 10;
inline constexpr TToken tokELCommentEnd = 11;
inline constexpr TToken tokEndLine = 12;
inline constexpr TToken tokParenBeg = 13;
inline constexpr TToken tokParenEnd = 14;
inline constexpr TToken tokBrackedBeg = 15;
inline constexpr TToken tokBracketEnd = 16;
inline constexpr TToken tokOperator = 17;
inline constexpr TToken tokPoint = 18;
inline constexpr TToken tokComma = 19;
inline constexpr TToken tokReference = 20;
inline constexpr TToken tokDereference = 21;
inline constexpr TToken tokReserved = 22;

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
