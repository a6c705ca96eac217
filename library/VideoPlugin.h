#pragma once
// The video decoder lives in a plugin loaded on first use (VideoPluginApi.h):
// beside the executable (the build tree) or in ../lib/montavigo/ from it (an
// installed program). These calls say whether it is there.

#include <QString>

namespace mtv {

// The plugin's file name.
extern const QString VideoPluginFileName;

// Loads the plugin if it is not loaded yet; false with the reason in *why when it is missing or unusable.
bool VideoPluginAvailable(QString *why = nullptr);
// The reason the plugin could not be loaded ("" when it was).
QString VideoPluginError();
// Loads the plugin from path instead of the usual places, from the next video call on (tests).
void UseVideoPluginFile(const QString &path);

} // namespace mtv
