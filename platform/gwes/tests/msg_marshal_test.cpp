// How a message to one of the layer's controls crosses into another process: the class messages of
// plain numbers that read the control go as they are (a test program or the Today item may count
// a list's rows), one that changes it not at all, a known record goes as a copy, and whatever the
// class reads as a pointer is refused, as is a change made through one of its item handles; a
// question about a tree's item names it by its handle, which the tree checks against its own items.
#include <commctrl.h>
#include <gtest/gtest.h>

#include "gwes/messages/msg_marshal.h"

namespace {

using zb::wm::Carried;
using zb::wm::PointerMessageOf;

struct Case {
  const char16_t* className;
  UINT message;
  Carried how;
};

TEST(MessageMarshal, EachControlClassMessageCrossesAsItsClassReadsIt) {
  const Case cases[] = {
      {WC_LISTVIEWW, LVM_GETITEMCOUNT, Carried::Value},
      {u"syslistview32", LVM_GETNEXTITEM, Carried::Value},  // class names in any case
      {WC_LISTVIEWW, LVM_GETITEMRECT, Carried::Record},
      {WC_LISTVIEWW, LVM_GETITEMTEXTW, Carried::Refused},  // a record holding a pointer
      {WC_LISTVIEWW, LVM_INSERTITEMW, Carried::Refused},
      {WC_TREEVIEWW, TVM_GETCOUNT, Carried::Value},
      {WC_TREEVIEWW, TVM_EXPAND, Carried::Refused},  // an item handle of the receiver's
      {WC_TREEVIEWW, TVM_GETNEXTITEM, Carried::Value},
      {WC_TREEVIEWW, TVM_GETITEMRECT, Carried::Record},  // the item rides in the rectangle
      {WC_TREEVIEWW, TVM_GETITEMW, Carried::Refused},    // a record holding a pointer
      {TRACKBAR_CLASSW, TBM_GETPOS, Carried::Value},
      {TRACKBAR_CLASSW, TBM_GETTHUMBRECT, Carried::Record},
      {PROGRESS_CLASSW, PBM_GETPOS, Carried::Value},
      {PROGRESS_CLASSW, PBM_SETPOS, Carried::Refused},     // what changes a control is its own process's
      {TRACKBAR_CLASSW, TBM_SETRANGEMAX, Carried::Refused},
      {PROGRESS_CLASSW, PBM_GETRANGE, Carried::Refused},  // an optional record of its own shape
      {WC_TABCONTROLW, TCM_GETCURSEL, Carried::Value},
      {WC_TABCONTROLW, TCM_INSERTITEMW, Carried::Refused},
      {TOOLBARCLASSNAMEW, TB_BUTTONCOUNT, Carried::Value},
      {TOOLBARCLASSNAMEW, TB_GETBUTTONINFOW, Carried::Refused},
      // One number means another thing in another class: TBM_GETPOS is the tool bar's WM_USER.
      {TOOLBARCLASSNAMEW, TBM_GETPOS, Carried::Refused},
      {UPDOWN_CLASSW, UDM_GETPOS, Carried::Value},
      {UPDOWN_CLASSW, UDM_SETBUDDY, Carried::Refused},
      // A program's own window class: its private messages are numbers as far as the layer knows.
      {u"Zonbrel", WM_USER + 404, Carried::Value},
      {nullptr, WM_USER + 1, Carried::Value},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointerMessageOf(c.message, c.className).how, c.how)
        << std::hex << c.message << " to " << (c.className ? std::string(c.className, c.className + 8) : "none");
}

TEST(MessageMarshal, ARecordOfAListRowCarriesWhichPartIsAskedForBothWays) {
  const auto how = PointerMessageOf(LVM_GETITEMRECT, WC_LISTVIEWW);
  EXPECT_EQ(how.recordBytes, sizeof(RECT));
  EXPECT_TRUE(how.in) << "the rectangle's left says which part of the row";
  EXPECT_TRUE(how.out);
  EXPECT_FALSE(how.optional);
}

}  // namespace
