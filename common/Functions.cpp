/*
 * Holds the shared numeric helpers, the process-wide random generator, the DPI scale and the
 * activity log entry point; Round goes through Round64, so both share one rule, and LogActivity
 * forwards to the ActivityLog singleton.
 */
#include "common/Functions.h"

#include "common/ActivityLog.h"

#include <cmath>

namespace mtv {

int Round(double x) { return int(Round64(x)); }

qint64 Round64(double x)
{
    // NaN and infinities give 0 rather than an undefined cast.
    if (!std::isfinite(x))
        return 0;
    // For example, 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(x)); // default FE_TONEAREST: halves go to even
}

RandomSource &RandomSource::instance()
{
    static RandomSource source;
    return source;
}

void RandomSource::seed(quint64 s) { engine_.seed(s); }

int RandomSource::next(int n)
{
    if (n <= 0)
        return 0;
    // Both bounds are inclusive, so n - 1 is the top: next(6) yields 0..5.
    std::uniform_int_distribution<int> dist(0, n - 1);
    return dist(engine_);
}

namespace {
float g_dpiScale = 1.0f;
}

// Zero or negative scales fall back to 1.0.
void SetDpiScale(float scale) { g_dpiScale = scale > 0 ? scale : 1.0f; }
float DpiScale() { return g_dpiScale; }

QStringList ExplorerFilePatterns() { return ExplorerFileMask.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

void LogActivity(const QString &text) { ActivityLog::instance().log(text); }

} // namespace mtv
