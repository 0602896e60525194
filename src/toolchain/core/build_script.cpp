// comp.bat: the two-line script that a build writes beside the document, and the command that runs it.
#include "toolchain/core/build_script.h"

#include "platform/safe_file_writer.h"
#include "toolchain/core/shell_quote.h"

namespace kavro::toolchain {

BuildScript::BuildScript(const std::string& documentFileName, const std::string& programFolder,
                         const std::string& currentFolder)
    : m_programFolder(programFolder)
{
    const std::size_t slash = documentFileName.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : documentFileName.substr(0, slash + 1);
    m_documentName = slash == std::string::npos ? documentFileName : documentFileName.substr(slash + 1);
    // The shell's own directory is whatever the previous build left, so a relative folder must be made
    // absolute from the editor's; an empty one would make "cd" go to the home folder.
    if (folder.empty() || folder.front() != '/')
        folder = currentFolder + folder;
    m_folder = std::move(folder);
}

std::string BuildScript::text() const
{
    std::string options;
    if (m_listing)
        options = shellQuote("--lst=" + listingName()) + " ";
    return "cd " + shellQuote(m_folder) + "\n" + shellQuote(m_programFolder + "kavro/kavroplus") + " " + options +
        shellQuote(m_documentName) + "\n";
}

std::string BuildScript::listingName() const
{
    const std::size_t dot = m_documentName.rfind('.');
    return (dot == std::string::npos || dot == 0 ? m_documentName : m_documentName.substr(0, dot)) + ".lst";
}

std::string BuildScript::command() const { return ". " + shellQuote(fileName()) + "\n"; }

void BuildScript::write() const { platform::writeFileSafely(fileName(), text()); }

} // namespace kavro::toolchain
