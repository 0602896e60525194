// The fixture of the window-level build tests: a headless main window in a temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QString>
#include <filesystem>
#include <memory>

#include "app/build/build_fixture.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"

class TRIDidariRevo;

// The program folder's assembler is a stand-in script until a test puts another one in its place.
class BuildWindow : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A main window on the program and configuration folders, with every file dialog answering "no".
    void CreateForm();

    // Opens a document of twenty numbered lines.
    void OpenDocument(const std::filesystem::path& path);
    QString Pane() const { return Part<QPlainTextEdit>(*Form, "mmo1")->toPlainText(); }
    // Whether the pane shows the text within a few seconds.
    bool WaitForPane(const QString& text);
    TRIDidariRevo* Memo() const { return Form->ActiveMemo(); }

    TTempFolder Root;
    std::filesystem::path OldCwd;
    std::filesystem::path Program;
    std::filesystem::path Files;
    std::unique_ptr<TFormMain> Form;
};

// A stand-in emulator body: records its working folder and its arguments, one per line, in the file, which
// appears complete or not at all.
std::string RecordingEmulator(const std::filesystem::path& record);
