#pragma once
// The window layer's watch on a connection's socket: the loop calls the connection when the line
// has bytes to read or room to write, and every tick while it measures a deadline. Private to
// platform/comm.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

class cCommConnection;

class cCommConnectionPeer : public QObject {
public:
    cCommConnectionPeer(cCommConnection& theConnection, int theFd);
    ~cCommConnectionPeer() override;
    void WatchReadable(bool theOn);
    void WatchWritable(bool theOn);
    void WatchTime(bool theOn);
    int GetFd() const { return myFd; }
    // Stops watching and deletes itself from the loop.
    void Retire();

private:
    int myFd;
    QSocketNotifier myReadable;
    QSocketNotifier myWritable;
    QTimer myTick;
};
