// A discovery worker whose loop the test plays on its own thread (see FakeNetwork.h): its message table,
// and the loop's own hand-over of a message (which stops what a handler lets out), are reachable from
// outside.
#pragma once

#include "platform/posix/WorkerThread.h"

namespace zf::test {

template <class Worker>
class Driven : public Worker {
public:
    using Worker::Worker;
    using Worker::OnThreadMessage;
    using Worker::DispatchThreadMessage;
};

// What the manager posts as its address.
constexpr WPARAM kManager = 0x1234;

} // namespace zf::test
