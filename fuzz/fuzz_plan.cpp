// Collage plans: the JSON reader's checks and normalisation, and what it
// accepts written and read back unchanged.

#include "FuzzInput.h"

#include "engine/CollagePlan.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <limits>

using namespace mtv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CollagePlan plan;
    QString error;
    QStringList notes;
    if (!ReadCollagePlan(fuzz::Input(data, size), &plan, &error, &notes)) {
        // A refusal says why and leaves nothing half read.
        if (error.isEmpty() || !plan.photos.isEmpty())
            std::abort();
        return 0;
    }
    // An accepted plan is within its bounds and its stacking order runs 0..N-1.
    if (plan.width < 1 || plan.width > MaxPlanPageSide || plan.height < 1 || plan.height > MaxPlanPageSide ||
        plan.photos.size() > MaxPlanPhotos)
        std::abort();
    const int bound = 2 * std::max(plan.width, plan.height);
    QSet<int> stacks;
    for (const PlannedPhoto &p : plan.photos) {
        if (p.width < 1 || p.width > bound || p.height < 1 || p.height > bound || p.rotation < -180 ||
            p.rotation > 180 || p.stack < 0 || p.stack >= plan.photos.size() || stacks.contains(p.stack) ||
            p.fileBytes < -1)
            std::abort();
        stacks.insert(p.stack);
    }
    if (plan.videoDurationUs < 0 || plan.videoDurationUs > std::numeric_limits<qint32>::max())
        std::abort();
    // Written and read back, it is the same plan, with nothing left to normalise.
    const QByteArray text = WriteCollagePlan(plan);
    CollagePlan again;
    QStringList againNotes;
    if (!ReadCollagePlan(text, &again, &error, &againNotes) || !againNotes.isEmpty() ||
        WriteCollagePlan(again) != text)
        std::abort();
    return 0;
}
