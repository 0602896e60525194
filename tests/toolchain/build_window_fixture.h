// The fixture of the window-level build tests: a headless main window in a temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QString>
#include <filesystem>
#include <memory>

#include "app/document_tabs.h"
#include "app/main_window.h"
#include "app/main_window_parts.h"
#include "toolchain/core/build_fixture.h"

namespace kavro::view {
class EditorView;
}

namespace kavro::toolchain {

// The program folder's assembler is a stand-in script until a test puts another one in its place.
class BuildWindow : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A main window on the program and configuration folders, with every file dialog answering "no".
    void createForm();
    // Puts the assembler that the build made in the program folder in place of the stand-in script.
    void useRealAssembler();

    // Opens a document of twenty numbered lines.
    void openDocument(const std::filesystem::path& path);
    QString pane() const { return part<QPlainTextEdit>(*m_form, "messagePane")->toPlainText(); }
    // Whether the pane shows the text within a few seconds.
    bool waitForPane(const QString& text);
    view::EditorView* memo() const { return m_form->documents().currentEditor(); }

    TempFolder m_root;
    std::filesystem::path m_oldCwd;
    std::filesystem::path m_program;
    std::filesystem::path m_files;
    std::unique_ptr<app::MainWindow> m_form;
};

// A stand-in emulator body: records its working folder and its arguments, one per line, in the file, which
// appears complete or not at all.
std::string recordingEmulator(const std::filesystem::path& record);

} // namespace kavro::toolchain
