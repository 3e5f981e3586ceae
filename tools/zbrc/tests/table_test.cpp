// The table the compiler writes, read back through the layer's own checked view: entries sorted
// whatever the script's order, names upper-case and shared, data aligned; and the compiler run
// as the build runs it, with its outputs and its failure.
#include <sys/wait.h>

#include "compile_support.h"
#include "coredll/resources/resource_blob.h"

namespace zb::rc::testing {
namespace {

// Compiles the script in a fresh folder and returns the table bytes, so two scripts can be
// compared byte for byte.
std::vector<uint8_t> TableOf(const std::string& script) {
  ScriptFolder folder;
  return BuildBlob(Compile(folder, script));
}

// Script b reorders a's statements and spells the dialog name in another case, so both tables must
// match once the names are upper-cased and the entries sorted.
TEST(TableTest, ReadsBackThroughTheLayersViewInAFixedOrder) {
  const std::string a = "5 TEXT { 1 }\nabout DIALOG 0,0,1,1 BEGIN END\n2 TEXT { 2, 3 }\n";
  const std::string b = "2 TEXT { 2, 3 }\nABOUT DIALOG 0,0,1,1 BEGIN END\n5 TEXT { 1 }\n";
  std::vector<uint8_t> table = TableOf(a);
  EXPECT_EQ(table, TableOf(b)) << "the order of statements does not matter";
  EXPECT_EQ(table.size() % 16, 0u);

  res::BlobView view;
  ASSERT_TRUE(res::BlobView::Open(table.data(), table.size(), &view));
  ASSERT_EQ(view.count(), 3u);
  // The numbered type 5 sorts ahead of the named type TEXT, so the dialog is entry 0.
  res::Entry dialog = view.At(0);
  EXPECT_EQ(dialog.type, 5u);
  ASSERT_TRUE(dialog.name & res::kNamed);
  EXPECT_EQ(view.Name(dialog.name), u"ABOUT");
  EXPECT_EQ(dialog.language, 0x0409);
  res::Entry second = view.At(1), fifth = view.At(2);
  ASSERT_TRUE(second.type & res::kNamed);
  EXPECT_EQ(second.type, fifth.type) << "one copy of the name \"TEXT\"";
  EXPECT_EQ(view.Name(second.type), u"TEXT");
  // The two TEXT entries are ordered by their numbered names, 2 before 5.
  EXPECT_EQ(second.name, 2u);
  EXPECT_EQ(fifth.name, 5u);
  // "{ 2, 3 }" gives four bytes, two per value, so the second value begins at byte 2 of the data.
  EXPECT_EQ(second.dataSize, 4u);
  EXPECT_EQ(second.dataOffset % 8, 0u);
  EXPECT_EQ(table[second.dataOffset + 2], 3);
}

TEST(TableTest, DamagedTablesAreRefused) {
  std::vector<uint8_t> table = TableOf("1 TEXT { 1 }\n");
  res::BlobView view;
  // Lengths of 0 and 15 are shorter than the 16-byte header, and size minus one cuts off the last
  // byte, so each must be refused.
  for (size_t cut : {size_t{0}, size_t{15}, table.size() - 1}) {
    EXPECT_FALSE(res::BlobView::Open(table.data(), cut, &view)) << cut;
  }
  std::vector<uint8_t> bad = table;
  // The first entry starts at byte 16, right after the four 4-byte header fields BuildBlob writes,
  // and its data offset is at byte 8 within the entry.
  bad[16 + 8] = 0xFF;  // the entry's data offset
  bad[16 + 9] = 0xFF;
  EXPECT_FALSE(res::BlobView::Open(bad.data(), bad.size(), &view));
  bad = table;
  bad[16] = 0x40;  // a type name outside the table
  bad[19] = 0x80;
  EXPECT_FALSE(res::BlobView::Open(bad.data(), bad.size(), &view));
  bad = table;
  // Byte 4 begins the version field, which follows the 4 magic bytes.
  bad[4] = 2;  // another version
  EXPECT_FALSE(res::BlobView::Open(bad.data(), bad.size(), &view));
}

// Returns the process's exit code, or -1 when it did not exit normally, for example when it was
// killed by a signal.
int RunCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ZbrcProcessTest, WritesTableSourceAndDependencies) {
  ScriptFolder folder;
  folder.Write("data.txt", "text");
  fs::path script = folder.Write("app.rc", "#include \"ids.h\"\nIDR_DATA TEXT \"data.txt\"\n");
  folder.Write("ids.h", "#define IDR_DATA 9\n");
  const fs::path out = folder.dir() / "out";
  // Runs the compiler with a table, source, symbol and dependency output. The script takes
  // IDR_DATA from an included header, so the dependency file must list all three inputs.
  std::string command = std::string(ZBRC_PATH) + " -o " + out.string() + ".res -c " + out.string() + ".cpp -s zb_t -d " +
                        out.string() + ".d " + script.string();
  ASSERT_EQ(RunCommand(command), 0);
  std::ifstream table(out.string() + ".res", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
  res::BlobView view;
  ASSERT_TRUE(res::BlobView::Open(bytes.data(), bytes.size(), &view));
  std::ifstream source(out.string() + ".cpp");
  std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(".incbin \\\"" + out.string() + ".res\\\""), std::string::npos) << text;
  EXPECT_NE(text.find("ZbRegisterResources(zb_t)"), std::string::npos);
  std::ifstream deps(out.string() + ".d");
  std::string depText((std::istreambuf_iterator<char>(deps)), std::istreambuf_iterator<char>());
  for (const char* input : {"app.rc", "ids.h", "data.txt"}) EXPECT_NE(depText.find(input), std::string::npos) << depText;

  folder.Write("broken.rc", "1 TEXT { UNKNOWN }\n");
  // An unknown name inside the data is a script error and exits with 1, while a missing script
  // exits with 2.
  EXPECT_EQ(RunCommand(std::string(ZBRC_PATH) + " -o " + out.string() + ".res -c " + out.string() + ".cpp -s zb_t " +
                (folder.dir() / "broken.rc").string() + " 2>/dev/null"),
            1);
  EXPECT_EQ(RunCommand(std::string(ZBRC_PATH) + " 2>/dev/null"), 2) << "no script: usage";
}

}  // namespace
}  // namespace zb::rc::testing
