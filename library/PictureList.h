#pragma once
// The two lists the library operations work on (the library view and the Photos gallery), seen
// as ordered entries with a file name and a caption. The widgets implement it; tests use plain
// lists.

#include <QList>
#include <QString>
#include <QStringList>

namespace mtv {

class PictureList {
public:
    virtual ~PictureList() = default;
    virtual int count() const = 0;
    virtual QString fileName(int index) const = 0;
    virtual void append(const QString &path, const QString &caption) = 0;
    // Appends many entries at once; the default appends one by one.
    virtual void appendMany(const QStringList &paths, const QStringList &captions);
    virtual void removeAt(int index) = 0;
    // Removes the entries at the given indexes (any order, no repeats); the default removes one
    // by one from the highest.
    virtual void removeMany(QList<int> indexes);
    virtual void clear() = 0;
    virtual QString caption(int index) const = 0;
    virtual void setCaption(int index, const QString &caption) = 0;
};

// The file names of a list, in order.
QStringList EntryFileNames(const PictureList &list);

} // namespace mtv
