// The update-information page, the version comparison and the download name.

#include "FuzzInput.h"

#include "common/UpdateInfo.h"

#include <cstdlib>

using namespace mtv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    UpdateInfo info;
    QString error;
    if (!ParseUpdateInfo(fuzz::Input(data, size), &info, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const QString own = QStringLiteral("3.0.6.4");
    if (CompareVersions(info.version, info.version) != 0 ||
        CompareVersions(info.version, own) != -CompareVersions(own, info.version))
        std::abort();
    // Whatever the page says, the download lands in the chosen folder.
    const QString name = SafeDownloadName(info.clientName);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") ||
        name == QLatin1String("."))
        std::abort();
    if (!info.sha256.isEmpty() && info.sha256.size() != 32)
        std::abort();
    return 0;
}
