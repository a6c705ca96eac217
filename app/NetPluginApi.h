#pragma once
// The table of calls between the program and its network plugin (Qt Network,
// loaded when the user first checks for an update, so that start-up does not
// map it and the Kerberos and proxy libraries behind it). Both sides build it
// from this header; the program checks the version and the sizes before it
// uses a plugin.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <functional>

namespace mtv {

// How a transfer ended. The final address is the one after redirects.
struct NetTransferEnd {
    enum Outcome { Done, CancelledOrTimedOut, Failed };
    Outcome outcome = Failed;
    QString errorString;
    QUrl finalUrl;
};

// What a transfer reports, on the thread that started it. `finished` comes last, once; the
// transfer is gone after it.
struct NetTransferCalls {
    std::function<void(const QByteArray &chunk)> data;
    std::function<void(qint64 done, qint64 total)> progress;
    std::function<void(const NetTransferEnd &end)> finished;
};

struct NetPluginApi {
    int version;
    size_t apiSize, endSize, callsSize; // checked against the program's own
    void *(*newAccess)();
    // Drops the transfers still running without calling them back.
    void (*deleteAccess)(void *access);
    // A GET that follows only redirects as safe as the address (https stays https) and gives
    // up after timeoutMs without progress. Returns the transfer.
    void *(*get)(void *access, const QUrl &url, int timeoutMs, const NetTransferCalls &calls);
    // Ends a running transfer; its `finished` reports CancelledOrTimedOut.
    void (*abort)(void *transfer);
};

constexpr int NetPluginApiVersion = 1;

// The plugin's one exported function (extern "C", by this name): the plugin's NetPluginApi.
using NetPluginEntry = const void *(*)();
constexpr const char *NetPluginEntryName = "mtv_net_plugin";

} // namespace mtv
