// Starting an emulator detached from the editor.
#include <QProcess>
#include <QStringList>

#include "qt/file_names.h"
#include "toolchain/core/emulator_launch.h"

namespace kavro::toolchain {

bool startDetached(const std::string& program, const std::string& argument, const std::string& folder)
{
    if (program.empty())
        return false;
    // The process gets a session of its own, so it outlives the editor and its shell's process group.
    return QProcess::startDetached(qt::nativeToQString(program), QStringList{qt::nativeToQString(argument)},
                                   qt::nativeToQString(folder));
}

} // namespace kavro::toolchain
