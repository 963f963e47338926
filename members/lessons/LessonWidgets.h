#pragma once
// What the private-lesson screens share in building their widget trees.

#include <QString>

namespace lessons {

// w with its object name (the name tests and layouts find it by).
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace lessons
