#pragma once
// The commands of montavigo-cli. Each takes its own arguments (the command's
// name first, as QCommandLineParser expects a program name) and returns the
// exit code.

#include <QStringList>

namespace mtv::cli {

int CreateCommand(const QStringList &args);
int InfoCommand(const QStringList &args);
int RenderCommand(const QStringList &args);

} // namespace mtv::cli
