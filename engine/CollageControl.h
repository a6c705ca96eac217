#pragma once
// What a running collage shares with whoever started it: progress, the cancel
// flag, where log lines go and how many threads may prepare photos.

#include "effects/PhotoEffect.h"

#include <atomic>
#include <functional>

namespace mtv {

class CollageControl {
public:
    // Called on the engine's thread with the progress value and its maximum.
    std::function<void(int value, int maximum)> onProgress;
    // Receives every log line in order; empty: the activity log (then the
    // engine must run on the thread that owns the log).
    LogFn log;
    // Set (by the Cancel click) to stop the collage; polled between photos and layers.
    const std::atomic<bool> *cancelFlag = nullptr;
    // Threads preparing photos; 0 means one per core.
    int threads = 0;

    bool cancelled() const { return cancelFlag && cancelFlag->load(std::memory_order_relaxed); }
    void write(const QString &line) const { WriteLog(log, line); }

    void setMaximum(int maximum)
    {
        maximum_ = maximum;
        value_ = 0;
        report();
    }
    void setValue(int value)
    {
        value_ = value;
        report();
    }
    void advance(int by = 1) { setValue(value_ + by); }
    int value() const { return value_; }
    int maximum() const { return maximum_; }

private:
    void report() const
    {
        if (onProgress)
            onProgress(value_, maximum_);
    }
    int value_ = 0, maximum_ = 0;
};

} // namespace mtv
