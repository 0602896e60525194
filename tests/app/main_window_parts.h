// Finding the components of a main window in tests: each carries its field's name as object name.
#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

namespace kavro::app {

template <class T>
T* part(const QObject& form, const char* name)
{
    T* part = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(part, nullptr) << "no component " << name;
    return part;
}

} // namespace kavro::app
