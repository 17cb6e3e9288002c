#include "platform/registry/hive_tree.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

namespace bau::reg {
namespace {

// Long lists are looked up through the name index: it must agree with the
// list through appends, deletes in the middle and names in other case.
TEST(HiveTree, LongListsFindEveryNameAfterDeletesInTheMiddle) {
    constexpr int kCount = 40;
    HiveKey key;
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "Schlüssel " + std::to_string(i);
        key.addSubKey(name).setValue("Nr", REG_DWORD, dwordData(static_cast<uint32_t>(i)));
        EXPECT_TRUE(key.setValue("Wert " + std::to_string(i), REG_DWORD, dwordData(static_cast<uint32_t>(i))));
    }
    for (int gone : {0, 17, 39, 5}) {
        EXPECT_TRUE(key.deleteSubKey("SCHLÜSSEL " + std::to_string(gone)));
        EXPECT_TRUE(key.deleteValue("wert " + std::to_string(gone)));
        EXPECT_FALSE(key.deleteSubKey("Schlüssel " + std::to_string(gone)));
    }
    ASSERT_EQ(key.subKeys.size(), std::size_t{kCount - 4});
    for (int i = 0; i < kCount; ++i) {
        const bool kept = i != 0 && i != 17 && i != 39 && i != 5;
        const HiveKey* sub = key.subKey("schlüssel " + std::to_string(i));
        const HiveValue* value = key.value("WERT " + std::to_string(i));
        ASSERT_EQ(sub != nullptr, kept) << i;
        ASSERT_EQ(value != nullptr, kept) << i;
        if (!kept) continue;
        EXPECT_EQ(sub->name, "Schlüssel " + std::to_string(i));
        EXPECT_EQ(dwordOf(sub->value("nr")->data), static_cast<uint32_t>(i));
        EXPECT_EQ(dwordOf(value->data), static_cast<uint32_t>(i));
    }
    // Creation order stays; a value set again to what it holds is no change.
    EXPECT_EQ(key.subKeys.front().name, "Schlüssel 1");
    EXPECT_FALSE(key.setValue("wert 1", REG_DWORD, dwordData(1)));
    EXPECT_TRUE(key.setValue("wert 1", REG_DWORD, dwordData(2)));
    EXPECT_EQ(key.values.front().name, "Wert 1");
    // A copy keeps a working index of its own.
    HiveKey copy = key;
    EXPECT_TRUE(copy.deleteSubKey("Schlüssel 2"));
    EXPECT_NE(copy.subKey("Schlüssel 30"), nullptr);
    EXPECT_NE(key.subKey("Schlüssel 2"), nullptr);
}

}  // namespace
}  // namespace bau::reg
