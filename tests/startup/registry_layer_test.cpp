/*
 * Checks how the Reg_ functions read registry values into Variants, write them, and copy a key
 * from HKEY_LOCAL_MACHINE to HKEY_CURRENT_USER. Tests put values straight into the fixture's
 * registry_ or inspect the stored result there, so reading and writing are checked apart from each
 * other. Functions that work on an open key need openKey or createKey first and closeKey
 * afterwards; those given a root and a path do not.
 */
#include "base/registry_layer.h"
#include "tests/startup/startup_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bau::test {
namespace {

using reg::HKEY_CURRENT_USER;
using reg::HKEY_LOCAL_MACHINE;

class RegistryLayer : public StartupTest {};

// The default steps in for a missing value, a missing key and an empty text alike. Without a
// default the result is an empty Variant.
TEST_F(RegistryLayer, GetValueGivesStoredValueElseDefaultElseEmpty) {
    registry_->put(HKEY_CURRENT_USER, kCommon, "Null", reg::REG_DWORD, reg::dwordData(0));
    user(kCommon, "Leer", "");
    user(kCommon, "Text", "abc");

    Variant dword = Reg_GetValue(HKEY_CURRENT_USER, kCommon, "Null", "std");
    EXPECT_EQ(dword.type(), VarType::Long);  // 0 has a text form, so it counts as set
    EXPECT_EQ(dword.toLong(), 0);
    EXPECT_EQ(Reg_GetValue(HKEY_CURRENT_USER, kCommon, "Text", "std").toString(), "abc");
    EXPECT_EQ(Reg_GetValue(HKEY_CURRENT_USER, kCommon, "Leer", "std").toString(), "std");
    EXPECT_EQ(Reg_GetValue(HKEY_CURRENT_USER, kCommon, "Fehlt", "std").toString(), "std");
    EXPECT_EQ(Reg_GetValue(HKEY_CURRENT_USER, "Software\\Gibt es nicht", "x", 4).toLong(), 4);
    EXPECT_TRUE(Reg_GetValue(HKEY_CURRENT_USER, kCommon, "Leer").isEmpty());
    EXPECT_TRUE(Reg_GetValue(HKEY_CURRENT_USER, kCommon, "Fehlt").isEmpty());
}

TEST_F(RegistryLayer, QueryValueByStoredType) {
    setenv("BAU_REG_TEST", "/daheim", 1);
    // The explicit length of 5 is needed because a string built from the bare literal would end at
    // the first zero byte. Reading drops just the last of the two closing zeros, which leaves 4
    // bytes.
    registry_->put(HKEY_CURRENT_USER, kCommon, "Multi", reg::REG_MULTI_SZ, std::string("a\0b\0\0", 5));
    registry_->put(HKEY_CURRENT_USER, kCommon, "Exp", reg::REG_EXPAND_SZ, reg::textData("%BAU_REG_TEST%/x"));
    // 300 characters go in and 254 come out: the text is cut, and the call still answers 0.
    registry_->put(HKEY_CURRENT_USER, kCommon, "Lang", reg::REG_EXPAND_SZ, reg::textData(std::string(300, 'e')));
    registry_->put(HKEY_CURRENT_USER, kCommon, "Bin", reg::REG_BINARY, "\x01\x02");
    // Stored unsigned, read as a signed 32-bit number: FFFFFFFF comes back as -1.
    registry_->put(HKEY_CURRENT_USER, kCommon, "Zahl", reg::REG_DWORD, reg::dwordData(0xFFFFFFFFu));

    reg::HKEY key = 0;
    ASSERT_EQ(registry().openKey(HKEY_CURRENT_USER, kCommon, key), 0);
    Variant v;
    EXPECT_EQ(Reg_QueryValue(key, "Multi", v), 0);
    EXPECT_EQ(v.toString(), std::string("a\0b\0", 4));  // inner separators stay
    EXPECT_EQ(Reg_QueryValue(key, "Exp", v), 0);
    EXPECT_EQ(v.toString(), "/daheim/x");
    EXPECT_EQ(Reg_QueryValue(key, "Lang", v), 0);
    EXPECT_EQ(v.toString().size(), 254u);
    EXPECT_EQ(Reg_QueryValue(key, "Zahl", v), 0);
    EXPECT_EQ(v.toLong(), -1);
    // An unsupported type answers -1 and also empties v, which still held -1 from the query
    // before; a caller does not keep an old value after a failure.
    EXPECT_EQ(Reg_QueryValue(key, "Bin", v), -1);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(Reg_QueryValue(key, "Fehlt", v), reg::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(v.isEmpty());
    (void)registry().closeKey(key);
    unsetenv("BAU_REG_TEST");
}

// Values are stored as text whatever their Variant type: true becomes "-1", false "0" and 12 "12".
// The key is not created beforehand by the test.
TEST_F(RegistryLayer, SetValueWritesTextAndDeletesOnEmpty) {
    Reg_SetValue(HKEY_CURRENT_USER, "Software\\Neu\\Tief", "Wahr", true);
    Reg_SetValue(HKEY_CURRENT_USER, "Software\\Neu\\Tief", "Falsch", false);
    Reg_SetValue(HKEY_CURRENT_USER, "Software\\Neu\\Tief", "Zahl", Variant(int32_t{12}));
    auto wahr = registry_->peek(HKEY_CURRENT_USER, "Software\\Neu\\Tief", "Wahr");
    ASSERT_TRUE(wahr);
    EXPECT_EQ(wahr->type, reg::REG_SZ);
    EXPECT_EQ(reg::textOf(wahr->data), "-1");
    EXPECT_EQ(userText("Software\\Neu\\Tief", "Falsch"), "0");
    EXPECT_EQ(userText("Software\\Neu\\Tief", "Zahl"), "12");

    // Writing an empty text or an empty Variant removes the value instead of storing an empty one;
    // userText shows a missing value as "<fehlt>".
    Reg_SetValue(HKEY_CURRENT_USER, "Software\\Neu\\Tief", "Zahl", "");
    Reg_SetValue(HKEY_CURRENT_USER, "Software\\Neu\\Tief", "Wahr", Variant());
    EXPECT_EQ(userText("Software\\Neu\\Tief", "Zahl"), "<fehlt>");
    EXPECT_EQ(userText("Software\\Neu\\Tief", "Wahr"), "<fehlt>");
}

TEST_F(RegistryLayer, SetValueExWritesTextAndDwordOnly) {
    reg::HKEY key = 0;
    ASSERT_EQ(registry().createKey(HKEY_CURRENT_USER, kCommon, key), 0);
    EXPECT_EQ(Reg_SetValueEx(key, "T", reg::REG_SZ, "abc"), 0);
    EXPECT_EQ(Reg_SetValueEx(key, "D", reg::REG_DWORD, Variant(int32_t{-2})), 0);
    // REG_BINARY answers 0 but stores nothing, as the peek at the end confirms, so a 0 alone does
    // not tell that a value was written.
    EXPECT_EQ(Reg_SetValueEx(key, "B", reg::REG_BINARY, "xy"), 0);
    (void)registry().closeKey(key);
    auto t = registry_->peek(HKEY_CURRENT_USER, kCommon, "T");
    ASSERT_TRUE(t);
    // The stored text includes its closing zero byte, hence 4 bytes for "abc".
    EXPECT_EQ(t->data, std::string("abc\0", 4));
    auto d = registry_->peek(HKEY_CURRENT_USER, kCommon, "D");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, reg::REG_DWORD);
    // -2 in 32-bit two's complement is FFFFFFFE.
    EXPECT_EQ(reg::dwordOf(d->data), 0xFFFFFFFEu);
    EXPECT_FALSE(registry_->peek(HKEY_CURRENT_USER, kCommon, "B"));
}

// The copy overwrites values of the same name, keeps those only the user has, and leaves out
// binary values and subkeys.
TEST_F(RegistryLayer, CopyKeyCopiesEveryValueWhateverItsLength) {
    const std::string langerName(300, 'N');
    const std::string langerText(1000, 'x');
    machine(kCommon, "glAdrPf", "/adr/");
    machine(kCommon, "Vorher", "1");
    // The long name and the long text are put between Vorher and Danach, so a copy that gave up at
    // either of them could show by a missing later value.
    machine(kCommon, langerName.c_str(), "kurz");
    machine(kCommon, "LangerText", langerText);
    machine(kCommon, "Danach", "2");
    registry_->put(HKEY_LOCAL_MACHINE, kCommon, "Dword", reg::REG_DWORD, reg::dwordData(7));
    registry_->put(HKEY_LOCAL_MACHINE, kCommon, "Binaer", reg::REG_BINARY, "\x01");
    registry_->putText(HKEY_LOCAL_MACHINE, std::string(kCommon) + "\\Unter", "x", "y");
    user(kCommon, "Vorher", "alt");
    user(kCommon, "Eigen", "bleibt");

    Reg_Copy_Key(kCommon);

    EXPECT_EQ(userText(kCommon, "Vorher"), "1");
    EXPECT_EQ(userText(kCommon, langerName), "kurz");
    EXPECT_EQ(userText(kCommon, "LangerText"), langerText);
    EXPECT_EQ(userText(kCommon, "Danach"), "2");
    EXPECT_EQ(userText(kCommon, "Eigen"), "bleibt");
    auto dword = registry_->peek(HKEY_CURRENT_USER, kCommon, "Dword");
    ASSERT_TRUE(dword);
    EXPECT_EQ(dword->type, reg::REG_DWORD);
    EXPECT_EQ(reg::dwordOf(dword->data), 7u);
    EXPECT_FALSE(registry_->peek(HKEY_CURRENT_USER, kCommon, "Binaer"));
    EXPECT_FALSE(registry_->hasKey(HKEY_CURRENT_USER, std::string(kCommon) + "\\Unter"));
}

TEST_F(RegistryLayer, CopyKeyLeavesAKeyThatAnotherProcessCopiedMeanwhile) {
    // The caller found the marker empty; before its copy another process
    // of the same user copied the key and then changed a folder.
    machine(kCommon, "glAdrPf", "/m/adr/");
    machine(kCommon, "glABBDat", "/m/abb/");
    // A filled glAdrPf in the user's key sets this case apart from the test above, where the user
    // has values but no glAdrPf and the copy goes ahead. Copying here would put /m/abb/ over the
    // user's own /u/abb/.
    user(kCommon, "glAdrPf", "/m/adr/");
    user(kCommon, "glABBDat", "/u/abb/");

    Reg_Copy_Key(kCommon);

    EXPECT_EQ(userText(kCommon, "glABBDat"), "/u/abb/");
}

}  // namespace
}  // namespace bau::test
