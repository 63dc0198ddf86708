#pragma once

#include "platform/sys/private_files.h"

#include <QElapsedTimer>
#include <QString>

// What one DownloadFile call keeps between its phases: the request, the
// transfer and the end check.
struct DownloadCall {
    QString url;
    QString destination;
    QString userName;
    QString password;
    QString destinationName;  // the file name shown in the title bar
    QString addressName;      // the file name in the address
    qint64 lengthLimit = -1;  // the most the file may hold; -1: no limit
    bool resume = false;
    qint64 received = 0;
    qint64 fileLength = 0;
    QElapsedTimer clock;
    double rate = 0;
    double timeLeft = 0;
    PrivateFile file;
    bool result = false;
};

// Where an error box of the download is titled.
inline const QString kDownloadErrorTitle = QStringLiteral("Error Downloading File");
