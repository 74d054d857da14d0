/*
 * Takes one table through insert, erase, reuse and clear, checking that old handles find nothing
 * while a live one finds its own record. The steps share their handles, so their order matters.
 */
#include "platform/physics/backend/HandleTable.h"

#include <gtest/gtest.h>

namespace {

enum class TestHandle : std::uint64_t { None = 0 };
using Table = HandleTable<TestHandle, int>;

TEST(PhysicsHandleTable, AHandleFindsItsRecordOnlyWhileTheRecordIsThere) {
    Table table;
    int a = 1;
    int b = 2;
    EXPECT_EQ(table.Find(TestHandle::None), nullptr);
    const TestHandle first = table.Insert(a);
    EXPECT_NE(first, TestHandle::None);
    EXPECT_EQ(table.Find(first), &a);

    table.Erase(first);
    EXPECT_EQ(table.Find(first), nullptr);
    const TestHandle second = table.Insert(b); // takes the freed slot
    EXPECT_NE(second, first);
    EXPECT_EQ(table.Find(first), nullptr) << "a reused slot is not the old record's";
    EXPECT_EQ(table.Find(second), &b);
    table.Erase(first); // an old handle erases nothing
    EXPECT_EQ(table.Find(second), &b);

    table.Clear();
    EXPECT_EQ(table.Find(second), nullptr);
    // Clear must not start the handle values over: if third equalled second, the stale handle
    // would find a.
    const TestHandle third = table.Insert(a);
    EXPECT_EQ(table.Find(second), nullptr) << "nor after everything was forgotten";
    EXPECT_EQ(table.Find(third), &a);
}

} // namespace
