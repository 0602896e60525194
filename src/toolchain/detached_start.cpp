// Starting an emulator detached from the editor.
#include <QProcess>
#include <QStringList>

#include "toolchain/core/emulator_launch.h"
#include "qt/file_names.h"

bool startDetached(const std::string& program, const std::string& argument, const std::string& folder)
{
    if (program.empty())
        return false;
    // The process gets a session of its own, so it outlives the editor and its shell's process group.
    return QProcess::startDetached(nativeToQString(program), QStringList{nativeToQString(argument)},
                                   nativeToQString(folder));
}
