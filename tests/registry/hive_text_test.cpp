/*
 * Checks the hive text format in both directions: trees built in memory go through formatHive and
 * are compared with an exact text or parsed back, and hand-made texts go through parseHive to show
 * what it accepts and how it reports what it refuses. Only a HiveTree and a string pass between
 * writer and parser, so no test here needs a home folder or an open key. The round trip rests on
 * sameTree, which compares two trees recursively.
 */
#include "platform/registry/hive_text.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

namespace bau::reg {
namespace {

bool sameTree(const HiveKey& a, const HiveKey& b) {
    // The counts are compared first because both loops index b by the sizes of a; a shorter b
    // would otherwise be read past its end.
    if (a.name != b.name || a.values.size() != b.values.size() || a.subKeys.size() != b.subKeys.size())
        return false;
    // Values are compared by position, so the same values in another order make the trees differ:
    // the round trip must keep creation order too.
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        const auto &x = a.values[i], &y = b.values[i];
        if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
    }
    for (std::size_t i = 0; i < a.subKeys.size(); ++i)
        if (!sameTree(a.subKeys[i], b.subKeys[i])) return false;
    return true;
}

TEST(HiveText, WritesTheDocumentedForm) {
    HiveTree tree;
    HiveKey& key = tree.create(splitKeyPath("Software\\Firma\\Common"));
    key.setValue("glAdrPf", REG_SZ, textData("/home/anna/Adressen/"));
    key.setValue("Länderkennung", REG_SZ, textData("AT"));
    key.setValue("Anzahl", REG_DWORD, dwordData(7));
    tree.create(splitKeyPath("Software\\Leer"));

    // Keys made only on the way to a deeper one get a section line of their own, as does a key
    // without values. "Software" is shared by both paths and appears once. The ä is spelled as its
    // UTF-8 bytes C3 A4, which pins the encoding of the text.
    EXPECT_EQ(formatHive(tree, "HKEY_CURRENT_USER"),
              "; HKEY_CURRENT_USER (UTF-8)\n"
              "[Software]\n"
              "[Software\\Firma]\n"
              "[Software\\Firma\\Common]\n"
              "glAdrPf=sz:/home/anna/Adressen/\n"
              "L\xC3\xA4nderkennung=sz:AT\n"
              "Anzahl=dword:7\n"
              "[Software\\Leer]\n");
}

TEST(HiveText, EveryTypeAndAwkwardNameRoundTrips) {
    HiveTree tree;
    tree.root.setValue("", REG_SZ, textData("Standard"));
    HiveKey& key = tree.create(splitKeyPath("A]\\Zweig mit Leerzeichen"));
    key.setValue("a=b", REG_SZ, textData("C:\\Pfad\\ mit = und \r\n Zeilen"));
    key.setValue("[eckig", REG_EXPAND_SZ, textData("%HOME%/x"));
    // The length is given because the text holds zero bytes: 4 + 1 + 4 + 1 + 1 = 11. Without it
    // the string would end after "eins".
    key.setValue(";Strichpunkt", REG_MULTI_SZ, std::string("eins\0zwei\0\0", 11));
    key.setValue("Zahl", REG_DWORD, dwordData(4294967295u));
    key.setValue("Steuer\x01zeichen\\", REG_BINARY, std::string("\x00\xff\x10", 3));
    key.setValue("kurzes dword", REG_DWORD, "ab");  // kept as bytes
    // 81, 8D, 8F, 90 and 9D are the five bytes to which Windows-1252 assigns no character; they
    // must survive the way through UTF-8 as well.
    key.setValue("Euro \x80 \xFF", REG_SZ, textData("\x81\x8D\x8F\x90\x9D"));

    HiveTree back;
    ASSERT_TRUE(parseHive(formatHive(tree, "HKEY_LOCAL_MACHINE"), back).ok());
    EXPECT_TRUE(sameTree(tree.root, back.root));
}

TEST(HiveText, AcceptsWhatAPersonsEditorLeaves) {
    HiveTree tree;
    ASSERT_TRUE(parseHive("[Software]  \r\nName=sz:Wert\r\n\r\nName=sz:zweiter\n; Notiz\n", tree).ok());
    const HiveKey* key = tree.find({"SOFTWARE"});
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values.size(), 1u);  // the later line of a name wins
    EXPECT_EQ(key->values[0].data, textData("zweiter"));
}

TEST(HiveText, ReportsTheLineOfAnUnreadableFile) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"[Software\nA=sz:x\n", "Zeile 1"},
        {"[S]\nohne Gleichheitszeichen\n", "Zeile 2"},
        {"[S]\nA=text:x\n", "Zeile 2"},
        {"[S]\nA=dword:4294967296\n", "Zeile 2"},
        {"[S]\nA=dword:-1\n", "Zeile 2"},
        {"[S]\nA=hex(3):0,1\n", "Zeile 2"},
        {"[S]\n\nA=sz:kaputt\\x4\n", "Zeile 3"},
        {"[S]\nA=sz:ende\\\n", "Zeile 2"},
        {"[S]\nA=sz:\xE4rger\n", "Zeile 2"},            // Latin-1, not UTF-8
        {"[S]\nA=sz:\xE4\xB8\xAD\n", "Zeile 2"},        // no Windows-1252 form
        {"[S\\Tab\\x09]\nA=sz:x\n[S\x01]\n", "Zeile 3"},  // control byte in a key name
        // Escapes the writer never writes: unknown, or a name's in a text.
        {"[S]\nA=sz:a\\qb\n", "Zeile 2"},
        {"[S]\nA\\q=sz:x\n", "Zeile 2"},
        {"[S]\nA=sz:a\\=b\n", "Zeile 2"},
        {"[S]\nA=expand:\\[x\n", "Zeile 2"},
        {"[S]\nA\\[b=sz:x\n", "Zeile 2"},  // "[" is guarded in first place only
    };
    for (const auto& c : cases) {
        HiveTree tree;
        Status st = parseHive(c.text, tree);
        EXPECT_EQ(st.code, ERROR_BADDB) << c.text;
        // rfind from position 0 can match only at the start, so the detail has to begin with the
        // line number. Empty lines count: the broken escape after "[S]" and an empty line is
        // reported in "Zeile 3".
        EXPECT_EQ(st.detail.rfind(c.line, 0), 0u) << c.text << " -> " << st.detail;
    }
}

}  // namespace
}  // namespace bau::reg
