// The network plugin: GET transfers on Qt Network for the update check,
// behind the table of app/NetPluginApi.h.

#include "app/NetPluginApi.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The opaque handle is the manager made by the table's create entry; it is valid until the destroy
// entry deletes it.
QNetworkAccessManager *Access(void *access)
{
    return static_cast<QNetworkAccessManager *>(access);
}

void *Get(void *access, const QUrl &url, int timeoutMs, const mtv::NetTransferCalls &calls)
{
    QNetworkRequest req(url);
    // Redirects are followed unless they lead from HTTPS to HTTP.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = Access(access)->get(req);
    // With the reply as context, each connection goes away when the reply is deleted.
    if (calls.data)
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [reply, data = calls.data] { data(reply->readAll()); });
    if (calls.progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, calls.progress);
    // The calls are captured by value, so the callbacks outlive the caller's struct.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, calls] {
        // Whatever came with the last packet is handed over before the end.
        if (calls.data && reply->bytesAvailable() > 0)
            calls.data(reply->readAll());
        mtv::NetTransferEnd end;
        end.finalUrl = reply->url();
        // A transfer timeout ends the reply as cancelled.
        if (reply->error() == QNetworkReply::NoError)
            end.outcome = mtv::NetTransferEnd::Done;
        else if (reply->error() == QNetworkReply::OperationCanceledError ||
                 reply->error() == QNetworkReply::TimeoutError)
            end.outcome = mtv::NetTransferEnd::CancelledOrTimedOut;
        else
            end.outcome = mtv::NetTransferEnd::Failed;
        end.errorString = reply->errorString();
        // The reply is freed only once control returns to the event loop, so finished may still
        // run first.
        reply->deleteLater();
        calls.finished(end);
    });
    // The reply is the transfer handle that the abort entry casts back.
    return reply;
}

// The table carries its version and the sizes of the three structs as this plugin was built with
// them, followed by the entries in the order NetPluginApi declares.
const mtv::NetPluginApi Api = {
    mtv::NetPluginApiVersion,
    sizeof(mtv::NetPluginApi),
    sizeof(mtv::NetTransferEnd),
    sizeof(mtv::NetTransferCalls),
    []() -> void * { return new QNetworkAccessManager; },
    [](void *access) { delete Access(access); },
    Get,
    [](void *transfer) { static_cast<QNetworkReply *>(transfer)->abort(); },
};

} // namespace

// C linkage and default visibility let the entry be found by name in the shared library; the table
// it returns lives as long as the library is loaded.
extern "C" __attribute__((visibility("default"))) const void *mtv_net_plugin()
{
    return &Api;
}
