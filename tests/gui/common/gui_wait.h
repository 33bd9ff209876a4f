#pragma once

#include <QTest>

// QTRY_* macros report to QTest's own log, which gtest never sees: a timed-out QTRY passes silently
// there. gtest tests wait with this instead and assert on its answer.
template <class Predicate> bool waitUntil(Predicate predicate, int timeoutMs = 5000) {
    return QTest::qWaitFor(predicate, timeoutMs);
}
