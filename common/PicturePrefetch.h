#pragma once
// Pictures drawn or decoded ahead on a thread pool of its own and handed back
// in order: start-up makes the glyph list and the first background this way
// while the window is being finished and shown, and the first activation only
// takes them. The jobs must be safe to run off the user-interface thread.

#include <QImage>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace mtv {

class PicturePrefetch {
public:
    PicturePrefetch() = default;
    PicturePrefetch(const PicturePrefetch &) = delete;
    PicturePrefetch &operator=(const PicturePrefetch &) = delete;
    ~PicturePrefetch() { drop(); }

    // Starts drawing one picture per job, in `parts` runs side by side; `key` says what they
    // are (a font). Replaces what was started before.
    void start(const QString &key, QList<std::function<QImage()>> jobs, int parts = 2);
    // The pictures in job order when they were started under `key` (waiting for the last
    // ones); nothing otherwise. Either way the prefetch is empty afterwards.
    std::optional<QList<QImage>> take(const QString &key);
    // Waits for whatever runs and forgets it.
    void drop();

private:
    QString key_;
    std::vector<std::future<QList<QImage>>> parts_; // in job order
    QThreadPool pool_;
};

} // namespace mtv
