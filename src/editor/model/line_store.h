// The line store: the lines of one document with the comment state each hands down, the update bracket
// that defers all follow-up work, and the document file.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/chunk_array.h"
#include "editor/model/line_ranges.h"
#include "editor/model/section_markers.h"
#include "editor/model/syntax_parser.h"
#include "editor/model/text_blocks.h"
#include "editor/model/types.h"

class TLXSynMemoModel;
class TLXSynMemoStrings;

// The one way to run work inside an update of a document: the update opens with the guard and ends
// when the scope ends, or earlier at Close(). An exception that leaves the scope ends it too, so that
// the control never stays frozen in an update that nobody closes. The end of the outermost update
// settles the deferred work and hands the screen the record of what changed; it may raise (a change
// handler of the host), which is why the guard's end may raise when no other error is on its way.
class TLXUpdateBracket {
public:
    // A null line store makes a guard that does nothing.
    explicit TLXUpdateBracket(TLXSynMemoStrings* lines);
    ~TLXUpdateBracket() noexcept(false);
    TLXUpdateBracket(const TLXUpdateBracket&) = delete;
    TLXUpdateBracket& operator=(const TLXUpdateBracket&) = delete;
    void Close();

private:
    TLXSynMemoStrings* FLines;
    int FExceptions;
};

class TLXSynMemoStrings {
public:
    explicit TLXSynMemoStrings(TLXSynMemoModel* owner);
    ~TLXSynMemoStrings();
    TLXSynMemoStrings(const TLXSynMemoStrings&) = delete;
    TLXSynMemoStrings& operator=(const TLXSynMemoStrings&) = delete;

    int Count() const { return static_cast<int>(FLines.Size()); }
    // The text of line i; raises EListError outside 0..Count-1. The view survives edits (a changed
    // line gets new room) until the next load, Clear or idle work, which may move texts.
    std::string_view Get(int index) const;
    std::string_view operator[](int index) const { return Get(index); }
    // All lines joined, each followed by CR LF.
    std::string Text() const;

    // Line changes. Outside raw mode each runs in its own update bracket, marks the line for
    // re-tokenizing, keeps the sections in step and schedules the repaint.
    void Put(int index, std::string_view text);
    void InsertItem(int index, std::string_view text);
    void Insert(int index, std::string_view text) { InsertItem(index, text); }
    void Add(std::string_view text) { InsertItem(Count(), text); }
    void Delete(int index);
    // Bulk forms used by the editing primitive: the same effect as Count single calls at the same index.
    void InsertLines(int index, int count);
    void DeleteLines(int index, int count);
    void Clear();
    // Resets to a new untitled document.
    void New();

    // Update bracket; only the outermost Begin and End do work. Prefer TLXUpdateBracket.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // An update is open, or the outermost one has closed and its deferred work (layout, comment
    // states) is still running; nothing is painted meanwhile, so that each row is painted once.
    bool Updating() const { return FUpdateCount > 0 || FSettling; }

    // Deferred work, settled when the outermost update ends.
    void NoteSectionsChanged() { FUpdateFlags |= ufSectionsChanged | ufLayoutDirty; }
    void NoteLayoutChanged() { FUpdateFlags |= ufLayoutDirty; }
    void NoteLayoutDone() { FUpdateFlags &= static_cast<TUpdateFlags>(~ufLayoutDirty); }
    bool LayoutPending() const { return (FUpdateFlags & ufLayoutDirty) != 0; }
    void RetokenizeAll() { FUpdateFlags |= ufReparseAll; }
    // Undo replays an edit: line changes leave the sections and the undo stack alone.
    void SetReplaying(bool on);
    bool Replaying() const { return (FUpdateFlags & ufReplaying) != 0; }
    // What an undo settles: the layout, and the comment states of the replayed lines, without marking
    // the document modified.
    void SettleAsUndo() { FUpdateFlags = ufLayoutDirty | ufReparseChanged; }
    // Cuts blanks and control characters off the end of a line without counting it as an edit, and
    // returns what it cut.
    std::string TrimLineEnd(int index);

    // Tokens are made when they are asked for. Each line keeps only the comment state it hands down
    // to the next line. The states are settled from the top down: as far as a line asked for needs
    // them; after an edit, for the edited lines and as far as their change of state reaches, up to a
    // few hundred lines (past that every row below is repainted); and the rest in idle time. Whatever
    // is asked for equals a full pass over the document from the top.
    TLXSyntaxParser LineInfo(int index) const;
    // Idle work: settles the comment states of up to `lines` more lines and gives dead text room back.
    // Returns whether work is left.
    bool DoIdleWork(int lines);
    bool IdleWorkPending() const { return FSettled < Count() || TextWantsCompacting(); }
    // Bytes the text blocks hold, the dead texts of changed lines included.
    std::size_t TextBytesHeld() const { return FText.UsedBytes(); }
    // Settles every line's state now.
    void SettleAllStates() const { SettleTo(Count()); }

    // Document files: CR LF, lone CR and lone LF end lines on reading; CR LF after every line on writing.
    void LoadFromStream(std::istream& stream);
    void SaveToStream(std::ostream& stream);
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

    bool IsValidLine(int index) const { return index >= 0 && index < Count(); }

    void SetFileName(const std::string& name);
    const std::string& FileName() const { return FFileName; }
    void SetModified(bool value);
    bool Modified() const { return FModified; }

    int PosToOffset(int x, int y) const;
    TPoint OffsetToPos(int offset) const;

    // Length of the longest line, kept up to date incrementally.
    int MaxLineLength() const;

    TLXSynMemoModel* Owner() const { return FOwner; }

    // The document has no file yet: it was made by New and never saved or loaded.
    bool IsNew() const { return FIsNew; }
    // Lines change without follow-up work while a document is being loaded.
    bool RawMode() const { return FRawMode; }
    // The text last loaded held section markers: its file keeps its sections in the text.
    bool LoadedWithMarkers() const { return FLoadedWithMarkers; }

    // Untitled documents are numbered process-wide: new1.asm, new2.asm, ...
    static int NewDocCounter;

private:
    // One line: where its text lies in the text blocks, and the comment state it hands down to the
    // line below (current for the lines above FSettled).
    struct TLine {
        const char* Text = nullptr;
        std::uint32_t Length = 0;
        TToken Exit = tokText;
        std::string_view View() const { return {Text, Length}; }
    };

    void Settle();
    TLine& LineAt(int index) { return FLines[static_cast<std::size_t>(index)]; }
    const TLine& LineAt(int index) const { return FLines[static_cast<std::size_t>(index)]; }
    void CheckIndex(int index) const;
    // Comment states.
    TToken EntryState(int index) const;
    bool StepSettled() const;
    void SettleTo(int index) const;
    void SettleEdits();
    void MoveFrontierTo(int index);
    void MarkStale(int first, int last);
    void InsertBlankLines(int index, int count);
    void EraseLines(int index, int count);
    void StaleAll();
    // Text storage.
    void SetLineText(int index, std::string_view stored);
    bool TextWantsCompacting() const;
    void CompactText();
    void NoteLengthAdded(std::size_t length);
    void NoteLengthRemoved(std::size_t length);
    std::string DocumentTextForSave();
    void LoadText(std::string&& content);
    // Makes the lines of a text read from a file, keeping the text as their block; a NUL byte stays a
    // character of its line.
    void AdoptText(std::string&& content);
    // Takes the section markers out of the loaded lines, repairing unbalanced ones with lines of their
    // own, and returns the sections they describe.
    std::vector<TLXSectionSpan> TakeMarkers();
    void InsertRawLine(int index, std::string_view text);

    TLXSynMemoModel* FOwner;
    TLXTextBlocks FText;
    // Sum of the lines' lengths, the live part of FText.
    std::size_t FTextBytes = 0;
    mutable TLXChunkArray<TLine> FLines;
    std::string FFileName;
    bool FModified = false;
    bool FIsNew = false;
    bool FRawMode = false;
    bool FLoadedWithMarkers = false;
    TUpdateFlags FUpdateFlags = 0;
    int FUpdateCount = 0;
    bool FSettling = false;
    // The lines above FSettled hand down their current states. Below it, every line not in FStale holds
    // the state that its text gives from the state stored on the line above it, so that the settling
    // stops as soon as a line hands down what it handed down before and no stale line follows.
    mutable int FSettled = 0;
    mutable TLXLineRanges FStale;
    // The stale lines that edits of the open update touched: settling after the update goes on at
    // least until it has passed them all.
    TLXLineRanges FEdited;
    // The first line whose state changed while lines were asked for inside the open update.
    mutable int FRepaintFrom = INT_MAX;
    mutable TLXSyntaxParser FScratch;
    // Longest line length and how many lines have it; recomputed lazily when the last one goes.
    mutable std::size_t FMaxLength = 0;
    mutable std::size_t FMaxCount = 0;
    mutable bool FMaxValid = true;
};
