// Project documents: the XML reader, options and layer records.

#include "FuzzInput.h"

#include "layout/ProjectFile.h"

#include <cstdlib>

using namespace mtv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProjectDocument doc;
    QString error;
    if (!ParseProjectXml(fuzz::Input(data, size), &doc, &error))
        return 0;
    if (doc.layersRead < 0 || doc.layersRead > doc.layers.size() || doc.optionsRead < 0 ||
        doc.optionsRead > ProjectOptionNames().size())
        std::abort();
    // A plan is kept whole within its bound, or refused with a reason.
    if (doc.plan.size() > MaxProjectPlanBytes || (!doc.plan.isEmpty() && !doc.planError.isEmpty()))
        std::abort();
    for (int i = 0; i < doc.layersRead; ++i) {
        const ProjectLayer &l = doc.layers.at(i);
        if (l.isLayer && (l.width < 0 || l.height < 0))
            std::abort();
    }
    return 0;
}
