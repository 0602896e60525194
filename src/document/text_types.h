// Shared value types of the editor model: positions, token classes, change sets, options, update flags.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/colors.h"
#include "platform/flags.h"

namespace kavro::document {

// A text position: X is a 0-based column (a tab is one column; X may lie beyond the line's end),
// Y a 0-based line index.
struct TextPos {
    int x = 0;
    int y = 0;
    friend bool operator==(const TextPos&, const TextPos&) = default;
};

// Ordered by line, then column.
inline bool pointBefore(const TextPos& a, const TextPos& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

// The characters that end each line of a document's file.
enum class LineBreak : std::uint8_t {
    Lf,
    CrLf,
    Cr
};

// The characters of a line end.
constexpr std::string_view lineBreakText(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf: return "\r\n";
    case LineBreak::Cr: return "\r";
    case LineBreak::Lf: break;
    }
    return "\n";
}

// The class of a token. Blank..Reserved are built in; the values from 23 to 255 come only from the word
// handler, as static_cast<TokenKind>(n).
enum class TokenKind : std::uint8_t {
    Blank = 0,
    Text = 1,
    String = 2,
    StringEnd = 3,
    HexValue = 4,
    Integer = 5,
    Float = 6,
    InlineComment = 7,
    MultiLineCommentStart = 8,
    MultiLineCommentEnd = 9,
    SecondCommentStart = 10,
    SecondCommentEnd = 11,
    LineEnd = 12,
    ParenOpen = 13,
    ParenClose = 14,
    BracketOpen = 15,
    BracketClose = 16,
    Operator = 17,
    Point = 18,
    Comma = 19,
    Reference = 20,
    Dereference = 21,
    Reserved = 22,
};

// The number of a token class, as files and tables index it, and the class of a number.
constexpr int toInt(TokenKind kind) { return static_cast<int>(kind); }
constexpr TokenKind tokenKind(int number) { return static_cast<TokenKind>(number); }

// Font style bits; files store them as a number (bit 0 bold, 1 italic, 2 underline, 3 strike-out).
enum class FontStyle : std::uint8_t {
    Bold = 1 << 0,
    Italic = 1 << 1,
    Underline = 1 << 2,
    StrikeOut = 1 << 3,
};
using FontStyles = platform::Flags<FontStyle>;
KAVRO_DECLARE_FLAGS_OPERATORS(FontStyle)

// What changed, reported to the document's change handler. FileState: the modified flag or the file
// name changed (not every edit of a document that is already modified).
enum class Change : std::uint8_t {
    FileState = 1 << 0,
    Selection = 1 << 1,
    Sections = 1 << 2,
    UndoStack = 1 << 3,
    Options = 1 << 4,
};
using Changes = platform::Flags<Change>;
KAVRO_DECLARE_FLAGS_OPERATORS(Change)
constexpr Changes kAllChanges =
    Change::FileState | Change::Selection | Change::Sections | Change::UndoStack | Change::Options;

// The nine option switches of an editor; stored as a number, bit n for the n-th.
enum class EditorOption : std::uint16_t {
    FileNameInTab = 1 << 0,
    FileNameInWindowTitle = 1 << 1,
    ReadOnly = 1 << 2,
    Overwrite = 1 << 3,
    SkipSectionsOnCopy = 1 << 4,
    SkipSectionsOnPaste = 1 << 5,
    AutoGutterWidth = 1 << 6,
    WriteMarkersOnSave = 1 << 7,
    // Section lines and fold boxes drawn beside the text rather than in the gutter.
    SectionsBesideText = 1 << 8,
};
using EditorOptions = platform::Flags<EditorOption>;
KAVRO_DECLARE_FLAGS_OPERATORS(EditorOption)

class LineTokens;

// The word classification hook: Sender is the line's token list, Word the word, Pos its 1-based column,
// Line the 0-based line index; Token comes in as TokenKind::Text and may be changed to any value.
using WordClassifier =
    std::function<void(LineTokens* sender, std::string_view word, int pos, int line, TokenKind& token)>;

} // namespace kavro::document
