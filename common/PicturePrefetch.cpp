/*
 * Splits a list of picture jobs into contiguous runs on the object's own thread pool, each run
 * wrapped in a packaged task whose future is kept in parts_ in job order. take returns the joined
 * results only when its key matches the one start was given. A mismatch, a new start and the
 * destructor all go through drop, which waits out the running tasks before forgetting them.
 */
#include "common/PicturePrefetch.h"

#include <algorithm>
#include <memory>

namespace mtv {

void PicturePrefetch::start(const QString &key, QList<std::function<QImage()>> jobs, int parts)
{
    drop();
    key_ = key;
    const qsizetype count = jobs.size();
    const qsizetype runs = std::clamp<qsizetype>(parts, 1, std::max<qsizetype>(count, 1));
    for (qsizetype r = 0; r < runs; ++r) {
        // Contiguous runs, so the pictures come back in job order.
        const qsizetype first = count * r / runs, end = count * (r + 1) / runs;
        auto task =
            std::make_shared<std::packaged_task<QList<QImage>()>>([run = jobs.mid(first, end - first)] {
                QList<QImage> pictures;
                pictures.reserve(run.size());
                for (const std::function<QImage()> &job : run)
                    pictures.append(job());
                return pictures;
            });
        parts_.push_back(task->get_future());
        pool_.start([task] { (*task)(); });
    }
}

std::optional<QList<QImage>> PicturePrefetch::take(const QString &key)
{
    if (key != key_ || parts_.empty()) {
        drop();
        return std::nullopt;
    }
    QList<QImage> pictures;
    for (std::future<QList<QImage>> &part : parts_)
        pictures += part.get();
    parts_.clear();
    key_.clear();
    return pictures;
}

void PicturePrefetch::drop()
{
    for (std::future<QList<QImage>> &part : parts_)
        part.wait();
    parts_.clear();
    key_.clear();
}

} // namespace mtv
