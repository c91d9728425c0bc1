// The built-in descriptors. Each is composed on its first use into a block
// that lives as long as the engine; the table then hands out its constant
// pointer. Numbers 298, 378, 386, 387 and 398 are the element
// descriptors of one-dimensional array descriptors and share their bytes.
//
// Some rows are known only in part; each says so where it stops ("rest
// unknown"): those descriptors hold the elements known so far.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "data/descriptors/td_internal.h"
#include "data/type_heap/type_heap.h"

using namespace tdc;

namespace {

// The one-line helpers below build descriptor bytes by value, so a nested type reads inside out:
// the innermost call runs first and its bytes are handed to the call around it. A(Cluster({DBL(),
// U32()})) makes the two scalars, then the cluster, then the array. Nothing is shared between two
// calls, and nothing lives past the expression until LazyTable::Keep takes the finished bytes.
Bytes V() { return Scalar(TypeCode::Void); }
Bytes I8() { return Scalar(TypeCode::I8); }
Bytes I16() { return Scalar(TypeCode::I16); }
Bytes I32() { return Scalar(TypeCode::I32); }
Bytes U8() { return Scalar(TypeCode::U8); }
Bytes U16() { return Scalar(TypeCode::U16); }
Bytes U32() { return Scalar(TypeCode::U32); }
Bytes SGL() { return Scalar(TypeCode::SGL); }
Bytes DBL() { return Scalar(TypeCode::DBL); }
Bytes EXT() { return Scalar(TypeCode::EXT); }
Bytes Bool() { return Scalar(TypeCode::Boolean); }
Bytes S() { return Str(); }
Bytes P() { return Str(TypeCode::Path); }
Bytes Var() { return Scalar(TypeCode::ZrVariant); }
// Returns a new descriptor and leaves td as it was. Where the call is placed matters: around an
// element it labels that element, around a whole cluster it labels the cluster. A(N(x, "a"))
// therefore names the element type and leaves the array unnamed.
Bytes N(const Bytes &td, const char *name) { return Named(td, name); }
Bytes A(const Bytes &element) { return Array(element); }
Bytes A2(const Bytes &element) { return Array(element, 2); }
Bytes Obj(uInt16 type) { return ObjectRefnum(type); }
// EL and EW differ only in the type code given to Enum, and both put the name on the finished
// enum. Rows whose enum has no name call Enum directly instead. The two codes give different
// descriptors even for equal items, so one can't stand in for the other.
Bytes EL(std::initializer_list<const char *> items, const char *name) { return N(Enum(TypeCode::EL, items), name); }
Bytes EW(std::initializer_list<const char *> items, const char *name) { return N(Enum(TypeCode::EW, items), name); }
// The copies go after whatever into already holds, and the result is one cluster, not a list of
// loose elements. Repeat(I32(), 4) is a cluster of four I32; used as an argument of another
// Cluster it becomes a single nested element there. With n at zero no copy is added.
Bytes Repeat(const Bytes &td, int n, std::vector<Bytes> into = {}) {
  for (int i = 0; i < n; ++i) into.push_back(td);
  return ClusterOf(into);
}
Bytes PointI32() { return Cluster({I32(), I32()}); }
// A time stamp is four I32 wrapped as a measurement flavour. Number 423 is the same cluster of
// four without the wrapper, so the two are different types in spite of equal contents.
Bytes Stamp() { return Measure(kFlavourTimestamp, Repeat(I32(), 4)); }
// The cluster comes back unnamed so that each place can label it: number 62 calls it "error IO",
// DBLWaveform calls it "error". The order status, code, source is part of the type and has to stay
// as it is.
Bytes ErrorCluster() { return Cluster({N(Bool(), "status"), N(I32(), "code"), N(S(), "source")}); }
// Unlike most of the cluster helpers this one carries its name already, so an array or cluster
// built from it gets an element labelled "Rectangle". Number 108 needs the label "bounds" and
// therefore spells out the same four fields itself.
Bytes Rect16() {
  return N(Cluster({N(I16(), "left"), N(I16(), "top"), N(I16(), "right"), N(I16(), "bottom")}), "Rectangle");
}
// The element names are parameters because the scale records prefix them: number 264 asks for "X
// Format" and "X Precision", number 278 for the Y pair. The cluster itself is unnamed and the
// caller labels it where a label is needed.
Bytes FormatPrec(const char *format, const char *precision) {
  return Cluster({N(U8(), format), N(U8(), precision)});
}
// Serves DBL limits only. Numbers 379 and 441 have the same three names but time stamps for the
// minimum and maximum, so they are written out in their rows.
Bytes Range(const char *min, const char *max, const char *inc) {
  return Cluster({N(DBL(), min), N(DBL(), max), N(DBL(), inc)});
}
// The third element is U32 and the other nine are I32. Numbers 353, 389, 391, 394 and 407 hold
// arrays of this cluster, so a change here changes five descriptors at once.
Bytes ListCluster10() {
  return ClusterOf({I32(), I32(), U32(), I32(), I32(), I32(), I32(), I32(), I32(), I32()});
}
// Numbers 267 and 283 both return this record. They have equal bytes but separate table entries,
// and so separate blocks. Format & Precision and Range are nested clusters, which makes six
// elements at the top level.
Bytes ScaleStyle() {
  return Cluster({N(U8(), "Style"), N(FormatPrec("Format", "Precision"), "Format & Precision"),
                  N(Range("Minimum", "Maximum", "Increment"), "Range"), N(Bool(), "Flipped"), N(U8(), "Mapping"),
                  N(Bool(), "Editable")});
}
// The element of number 366, and through it the type handed out for number 298. The sample array
// "Y" is one-dimensional and the attributes are a variant. A change to the element order here
// alters both numbers.
Bytes DBLWaveform() {
  return Measure(3, Cluster({N(Stamp(), "t0"), N(DBL(), "dt"), N(A(DBL()), "Y"), N(ErrorCluster(), "error"),
                             N(Var(), "attributes")}));
}
// Two arrays of different rank: the transitions have one dimension, the data two. The result is
// the element behind number 386 and also the "Y" element of the digital waveform behind number
// 387.
Bytes DigitalData() { return Measure(kFlavourDigitalData, Cluster({N(A(U32()), "transitions"), N(A2(U8()), "data")})); }
// The sixth element takes its label from Rect16, so it needs no N around it here. Number 406 makes
// an array of this cluster as it stands, while number 399 wraps it once more as a named type.
Bytes ImageData() {
  return N(Cluster({N(I32(), "image type"), N(I32(), "image depth"), N(A(U8()), "image"), N(A(U8()), "mask"),
                    N(A(U32()), "colors"), Rect16()}),
           "Image data");
}
// Makes the EL form of the file selection enum. Without directories it has nine items; with them a
// tenth is put at the end, so the first nine keep their positions. Number 63 lists the same nine
// strings but as an EW enum, which is why it does not come through here.
Bytes FileSelectItems(const char *name, bool withDirectories) {
  std::vector<const char *> items = {"existing file", "new file", "new or existing file", "existing dir", "new dir",
                                     "new or existing dir", "existing file (use QRBs)", "new file (use QRBs)",
                                     "new or existing file (use QRBs)"};
  if (withDirectories) items.push_back("new or existing file or directory (use QRBs)");
  Bytes e = EnumItems(TypeCode::EL, items);
  // A null name leaves the enum unnamed, as number 310 needs because its name is not known.
  // Passing null on to Named is avoided by this test.
  return name ? N(e, name) : e;
}
// Builds a cluster with one labelled Boolean per name, in the order given. The order is part of
// the type: "Shift" is the first element of number 345, and moving it would make a different
// descriptor.
Bytes Booleans(std::initializer_list<const char *> names) {
  std::vector<Bytes> elements;
  for (const char *name : names) elements.push_back(N(Bool(), name));
  return ClusterOf(elements);
}
Bytes UnnamedBooleans(int n) { return Repeat(Bool(), n); }

// Object types for numbers 217 to 230, indexed by n - 217. They follow no arithmetic order, hence
// a table. It has fourteen entries for fourteen numbers, and the two must stay equal or the lookup
// runs past the end. Number 222 takes index 5, which is 16439.
const uInt16 kArraysOfObjects[] = {16398, 16419, 16420, 16400, 16401, 16439, 16386,
                                   16441, 16442, 16385, 16426, 16399, 16384, 16428};
// The event types of the event structures.
Bytes EventTypes() {
  // An item's position in this list is its place in the enum, from "Null" at 0 to "Value Change"
  // at 32. A new item put in the middle would shift the ones after it. Names that end in a
  // question mark are separate items from those without it.
  return EL({"Null", "Timeout", "Application Exit", "Application Exit?", "Key Down", "Key Down?", "Key Repeat",
             "Key Repeat?", "Key Up", "Listbox Double Click", "Menu Activation?", "Menu Selection (App)",
             "Menu Selection? (App)", "Menu Selection (User)", "Mouse Down", "Mouse Down?", "Mouse Enter",
             "Mouse Leave", "Mouse Move", "Mouse Up", "Panel Close", "Panel Close?", "Panel Resize",
             "Tree Double Click", "Tree Drag", "Tree Drag?", "Tree Drop", "Tree Drop?", "Tree Item Close",
             "Tree Item Close?", "Tree Item Open", "Tree Item Open?", "Value Change"},
            "Event Type");
}
// Unnamed, since number 454 returns it as it is and number 455 uses it as its ninth element.
Bytes Alarm() { return Cluster({N(I32(), "Alarm"), N(U16(), "Ring"), N(U16(), "Ring 2"), N(I32(), "True Id")}); }

// The numbered descriptor n; empty for a number no descriptor has. Numbers
// were given in the order the types arrived, so runs of numbers hold
// several families: 0 to 119 the numeric types, the basic shapes and the
// records of files, VIs and the application; 120 to 241 object references
// of every object type and arrays of them; 242 to 303 references and
// records of panel objects, plots and scales; 304 to 393 connections,
// acquisition, waveforms and events; 394 to 492 panel windows, images,
// events, palettes and wires. The element descriptors of arrays are
// served by ArrayOfElement.
Bytes ComposeBuiltin(int32 n) {
  // The labels of the form "a ... b" are a GNU extension that GCC and Clang accept; both ends are
  // included, and the blanks around the dots keep the numbers from being read as one malformed
  // token. The cases must not overlap, so a number added inside a run means splitting that run.
  switch (n) {
    // For the first fifteen numbers the descriptor number is itself the type code, which is why n
    // goes straight to Scalar. From 15 on the number says nothing about the code.
    case 0 ... 14:
      return Scalar(uInt8(n));
    case 15:
      return S();
    case 16:
      return Bool();
    case 17:
      return Handle(0);
    case 18:
      return Cluster({});
    case 19:
      return A(V());
    case 20:
      return Cluster({V()});
    case 21:
      return A(Bool());
    case 22:
      return A(Cluster({DBL(), DBL()}));
    case 23:
      return A2(V());
    // The name, a single blank, is put on before Repeat copies the element, so the nine I32
    // elements each carry it and the cluster itself has none.
    case 24:
      return Repeat(N(I32(), " "), 9);
    case 25:
      return A(S());
    case 26:
      return A(EXT());
    case 27:
      return A2(DBL());
    case 28:
      return A(U8());
    case 29:
      return Union({Cluster({U16()})});
    case 30:
      return Cluster({I32(), U32(), A(Cluster({U32(), U32(), S()}))});
    case 31:
      return P();
    case 32:
      return A(Cluster({V()}));
    case 33:
      return Str(TypeCode::String2);
    case 34:
      return Cluster({A(EXT()), A(EXT())});
    case 35:
      return Refnum(2);
    case 36:
      return A2(U8());
    case 37:
      return Refnum(3);
    case 38:
      return Cluster({I32(), I32(), I32(), A(I32())});
    case 39:
      return Refnum(0);
    case 40:
      return Function({});
    // Rest unknown after the sixth element of the last array's cluster.
    case 41:
      return Cluster({A(ClusterOf({I32(), I8(), I8(), I16(), I16(), I16(), I16(), I16(), S(), I32(),
                                   A(Cluster({I16(), I16()})), U32(), U32(), I16(), I16(), I32(), I32(), I16()})),
                      I32(), I32(), UnnamedBooleans(4), A(Cluster({U32(), U32(), U16(), U8(), U8(), U32()}))});
    case 42:
      return A(I32());
    case 43:
      return A(Cluster({A(Cluster({EXT(), EXT()}))}));
    case 44:
      return A(I16());
    case 45:
      return A(Cluster({DBL(), U32()}));
    case 46:
      return A2(S());
    // The inner cluster starts like ListCluster10, with U32 in third place, but has twelve
    // elements instead of ten, so the helper can't be used for it.
    case 47:
      return ClusterOf(
          {I32(), I32(), I32(), I32(), I32(), I32(), I32(), I32(), U32(), A(S()), A(S()), I32(), I32(),
           A(ClusterOf({I32(), I32(), U32(), I32(), I32(), I32(), I32(), I32(), I32(), I32(), I32(), I32()})), S(),
           A2(S()), I32(), I32()});
    case 48:
      return Cluster({N(U32(), " "), N(U16(), " ")});
    case 49:
      return Cluster({A(U32()), A2(U8()), Repeat(U32(), 4)});
    case 50:
      return Refnum(4);
    case 51:
      return RefnumCarrying(1, V());
    case 52:
      return RefnumCarrying(1, Cluster({Cluster({U32(), U16()}), Cluster({})}));
    case 53:
      return A(DBL());
    // In the unit rows, 54 to 60, the pairs are listed with rising first numbers, and the second
    // number may be negative. Keep that order when editing a row, since the pairs go into the
    // descriptor in the order written.
    case 54:
      return Unit(TypeCode::EXTUnit, {{2, -1}, {3, 2}, {4, 1}});
    case 55:
      return Unit(TypeCode::EXTUnit, {{2, 1}, {5, 1}});
    case 56:
      return Unit(TypeCode::EXTUnit, {{2, -1}, {3, 1}});
    case 57:
      return Unit(TypeCode::EXTUnit, {{2, -2}, {3, 3}, {4, -1}});
    case 58:
      return Unit(TypeCode::EXTUnit, {{7, -1}});
    case 59:
      return Unit(TypeCode::EXTUnit, {{3, -1}});
    case 60:
      return Unit(TypeCode::EXTUnit, {{2, -2}, {3, 2}, {4, 1}, {6, -1}, {7, -1}});
    case 61:
      return Cluster({U16(), I16(), A(Cluster({U32(), U32(), S()}))});
    case 62:
      return N(ErrorCluster(), "error IO");
    case 63:
      return N(Enum(TypeCode::EW, {"existing file", "new file", "new or existing file", "existing dir", "new dir",
                                   "new or existing dir", "existing file (use QRBs)", "new file (use QRBs)",
                                   "new or existing file (use QRBs)"}),
               "select mode");
    case 64:
      return EW({"read/write", "read-only", "write-only", "write-only (truncate)"}, "open mode");
    case 65:
      return EW({"deny read/write", "deny write-only", "deny none"}, "deny mode");
    case 66:
      return EW({"start", "end", "current"}, "pos mode");
    case 67:
      return EW({"short", "long", "abbreviated"}, "date mode");
    case 68:
      return Enum(TypeCode::EB, {""});
    case 69:
      return Enum(TypeCode::EW, {""});
    case 70:
      return Enum(TypeCode::EL, {""});
    case 71:
      return Refnum(5);
    case 72:
      return RefnumString(14, "Instr");
    case 73:
      return Obj(1);
    case 74:
      return ClusterOf({DBL(), DBL(), DBL(), DBL(), DBL(), DBL(), DBL(), DBL(), DBL(), I16(), I16(), I16(), I16(),
                        I16(), I16(), U32(), U32(), A(Cluster({DBL(), U32()}))});
    // Horizontal comes first here. The cluster inside number 243 has the same two I16 elements
    // with Vertical first, so the two are not interchangeable.
    case 75:
      return N(Cluster({N(I16(), "Horizontal"), N(I16(), "Vertical")}), "Point");
    case 76:
      return EW({"Contents", "Key", "Close"}, "Control Online Help");
    case 77:
      return A(U16());
    case 78:
      return A(U32());
    case 79:
      return N(Cluster({N(S(), "Node"), N(I32(), "Column")}), "Top Left");
    case 80:
      return DAQ(0);
    case 81:
      return Cluster({A(U32())});
    case 82:
      return ExtObject(1);
    case 83:
      return RefnumString(7, "\x0F");
    case 84:
      return A(SGL());
    case 85:
      return A2(SGL());
    case 86:
      return A(ExtObject(1));
    case 87:
      return A2(ExtObject(1));
    case 88:
      return Cluster({I32(), I32(), A(Cluster({I32(), I32(), U8(), U8(), I16()})), A(S()), Repeat(I32(), 4)});
    case 89:
      return EW({"Standard", "Buffered", "CRLF", "Immediate"}, "Mode");
    case 90:
      return A(Refnum(5));
    case 91:
      return Rect16();
    case 92:
      return EL({"None", "ZR", "Mac", "Win", "Default"}, "Twisty Type");
    case 93:
      return Refnum(9);
    case 94:
      return N(Cluster({N(Bool(), "include Shift key?"), N(S(), "shortcut key")}), "Shortcut");
    case 95:
      return EL({"No Reservation", "Reserved for Editing", "Reserved for Calling"}, "VIRef Reservation");
    case 96:
      return Obj(2);
    case 97:
      return EL({"Bad", "Idle", "Run top level", "Running"}, "VI exec state");
    case 98:
      return Obj(67);
    case 99:
      return EL({"Custom", "Standard", "Using Panel", "Using SubVI", "Complete"}, "Print Format");
    case 100:
      return EL({"PNG", "JPEG", "GIF"}, "HTML Image Format");
    case 101:
      return EL({"invalid priority", "background priority", "normal priority", "above normal priority", "high priority",
                 "time critical priority", "subroutine"},
                "Priority");
    case 102:
      return EL({"invalid execution system", "user interface", "standard", "instrument i/o", "data acquisition",
                 "other 1", "other 2", "same as caller"},
                "Prefferred Execution System");
    case 103:
      return A(P());
    // Rest unknown after "viflags2".
    case 104:
      return A(Cluster({N(P(), "path"),
                        EL({"Instrument", "Control", "CIN", "External subroutine", "Shared library", "Run-time menu",
                            "Help file", "Palette menu"},
                           "type"),
                        N(U32(), "iState"), N(U16(), "iStyle"), N(U16(), "wStyle"), N(U16(), "buttons"),
                        N(U32(), "viflags"), N(U32(), "viflags2")}));
    // Seven items; the names of items 1 to 6 are unknown and left empty.
    case 105:
      return EL({"invalid app kind", "", "", "", "", "", ""}, "ApplicationKind");
    case 106:
      return EL({"invalid OS target", "Mac OS", "Windows 3.1", "Windows 95/NT", "Solaris 1", "Solaris 2", "HP-UX",
                 "PowerMAX", "Linux", "Irix", "Rhapsody", "BeOS", "AIX", "OSF1", "VxWorks", "PharLap", "Carbon", "RTX"},
                "ApplicationOSTarget");
    case 107:
      return EL({"invalid CPU target", "Motorola 68K", "PowerPC", "Intel x86", "SPARC", "PA-RISC", "MIPS", "Alpha"},
                "ApplicationCPUTarget");
    case 108:
      return A(
          Cluster({N(Cluster({N(I16(), "left"), N(I16(), "top"), N(I16(), "right"), N(I16(), "bottom")}), "bounds"),
                   N(I16(), "depth")}));
    case 109:
      return RefnumPayload(15, {3, 'I', 'V', 'I', 0});
    case 110:
      return EL({"invalid VI type", "Standard VI", "Control VI", "Global VI", "Polymorphic VI", "Configuration VI",
                 "SubSystem"},
                "VI Type");
    case 111:
      return EL({"invalid lock state", "Not Locked", "Locked (No Password)", "Password-protected"}, "VI Lock State");
    case 112:
      return N(Cluster({N(I16(), "resID"), N(I16(), "permutation"), N(I32(), "funcode"),
                        N(A(Cluster({N(U16(), "flags"), N(A(I16()), "typedesc"), N(S(), "name")})), "termAry")}),
               "ConPaneData");
    case 113:
      return A(Cluster({N(S(), "name"), N(A(I16()), "type desc"), N(S(), "flat data")}));
    // Rest unknown after "# local writes".
    case 114: {
      std::vector<Bytes> counts;
      for (const char *name : {"# nodes", "# signals", "# structures", "# diagrams", "diag depth", "# controls",
                               "# indicators", "# inputs", "# outputs", "# global reads", "# global writes",
                               "# local reads", "# local writes"})
        counts.push_back(N(U32(), name));
      return ClusterOf(counts);
    }
    case 115:
      return Cluster({I32(), A(S())});
    case 116:
      return RefnumString(11, "OPTRA");
    case 117:
      return Obj(3);
    case 118:
      return V();
    case 119:
      return Obj(4);
    // Object types and descriptor numbers run in step only for stretches, and each stretch has its
    // own offset. Here 120 gives 6 and 133 gives 19. Type 5 lies outside the run, at number 151,
    // and types 34 and 35 follow at once as 134 and 135, which is why the next run has another
    // offset.
    case 120 ... 133:  // object types 6 to 19
      return Obj(uInt16(n - 114));
    case 134:
      return Obj(34);
    case 135:
      return Obj(35);
    case 136 ... 147:  // 20 to 31
      return Obj(uInt16(n - 116));
    case 148:
      return Obj(36);
    case 149:
      return Obj(37);
    case 150:
      return Obj(38);
    case 151:
      return Obj(5);
    case 152 ... 157:  // 39 to 44
      return Obj(uInt16(n - 113));
    // The object types from 16384 up are a second series. Number 158 gives 158 + 16226 = 16384 and
    // number 216 gives 16442. The series goes on at 231, after the rows for arrays of objects.
    case 158 ... 216:  // 16384 to 16442
      return Obj(uInt16(n + 16226));
    // The subtraction turns the case number into a table index from 0 to 13, so the range of this
    // case and the length of kArraysOfObjects have to be changed together.
    case 217 ... 230:
      return A(Obj(kArraysOfObjects[n - 217]));
    // Continues the series that stopped at 16442. The fourteen array rows in between used up
    // fourteen numbers, so the offset is fourteen less than before, 16212 instead of 16226: 231
    // gives 16443 and 240 gives 16452.
    case 231 ... 240:  // 16443 to 16452
      return Obj(uInt16(n + 16212));
    case 241:
      return A(Obj(16444));
    case 242:
      return Obj(16453);
    case 243:
      return A(Cluster({N(I16(), "Vertical"), N(I16(), "Horizontal")}));
    case 244:
      return Obj(16454);
    case 245:
      return Obj(16455);
    case 246:
      return Obj(16456);
    // The series skips a value here: 246 is object type 16456 and this row 16458. Type 16457 has
    // number 372.
    case 247:
      return Obj(16458);
    case 248:
      return Obj(16459);
    case 249:
      return Obj(32);
    case 250:
      return Obj(33);
    case 251:
      return Cluster({N(I32(), "Left"), N(I32(), "Top")});
    case 252:
      return Cluster({N(U32(), "Width"), N(U32(), "Height")});
    case 253:
      return A(Cluster({U32(), U32()}));
    case 254:
      return FormatPrec("Format", "Precision");
    case 255:
      return Cluster({N(U32(), "Text Color"), N(U32(), "BG Color")});
    case 256:
      return Cluster({N(U32(), "Selection Start"), N(U32(), "Selection End")});
    // Two nested clusters, not six flat elements: the position holds two I32 and the modifiers
    // four Booleans, each with its own label.
    case 257:
      return Cluster({N(Cluster({N(I32(), "X"), N(I32(), "Y")}), "Mouse Pos"),
                      N(Booleans({"Button Down", "Shift Mod", "Menu Mod", "Option Mod"}), "Mouse Modifiers")});
    case 258:
      return PointI32();
    case 259:
      return Cluster({U32(), U32()});
    // Rest unknown after "Flipped".
    case 260:
      return Cluster({N(Bool(), "Interp."), N(U32(), "Low Color"), N(U32(), "High Color"),
                      N(A(Cluster({DBL(), U32()})), "Color Array"), N(U8(), "Scale Style"),
                      N(FormatPrec("Format", "Precision"), "Format&Prec."), N(Range("Min", "Max", "Inc"), "Range"),
                      N(Bool(), "Flipped")});
    case 261:
      return Cluster({N(DBL(), "Minimum"), N(DBL(), "Maximum"), N(DBL(), "Increment"), N(DBL(), "Minor Incr"),
                      N(DBL(), "Start")});
    case 262:
      return Cluster({N(U32(), "FG Color"), N(U32(), "BG Color")});
    case 263:
      return Cluster({N(U32(), "X Color"), N(U32(), "Y Color")});
    // Rest unknown after "X Flipped".
    case 264:
      return Cluster({N(U8(), "X Scale Fit"), N(Cluster({N(DBL(), "Xo"), N(DBL(), "delta X")}), "Xo and delta X"),
                      N(U8(), "X style"), N(FormatPrec("X Format", "X Precision"), "X Format & Precision"),
                      N(Range("X Minimum", "X Maximum", "X Increment"), "X Range"), N(Bool(), "X Flipped")});
    case 265:
      return Cluster({N(DBL(), "Offset"), N(DBL(), "Multiplier")});
    case 266:
      return Cluster({N(DBL(), "Yo"), N(DBL(), "deltaY")});
    case 267:
      return ScaleStyle();
    case 268:
      return Cluster({N(U32(), "Plot Color"), N(U8(), "Plot Interpolation"), N(U8(), "Point Style"),
                      N(U8(), "Line Style"), N(U32(), "Fill/Pt. Color"), N(U8(), "Line Width"),
                      N(U8(), "Bar Plot Style"), N(I16(), "Fill To")});
    // 269 and 270: rest unknown after "Cursor X" of the last cluster, whose
    // name is unknown too.
    case 269:
    // Numbers 269 and 270 have the same element types and differ in two names only. For 269 these
    // are "Cursor Plot" and "Cursor Index", for 270 "Cursor Row" and "Cursor Column". An edit to
    // the shared list changes both.
    case 270: {
      const bool plot = n == 269;
      return Cluster({N(S(), "Cursor Name"), N(U32(), "Cursor Color"), N(U8(), "Cursor Style"),
                      N(U8(), "Cursor Point Style"), N(Bool(), "Cursor Name Visible"), N(Bool(), "Allow Drag"),
                      N(U32(), "Cursor Locked"), N(U32(), plot ? "Cursor Plot" : "Cursor Row"),
                      N(I32(), plot ? "Cursor Index" : "Cursor Column"), Cluster({N(DBL(), "Cursor X")})});
    }
    case 271:
      return A(Cluster({N(S(), "Name"), N(U32(), "Color"), N(U8(), "Hair Style"), N(U8(), "Point Style"),
                        N(Bool(), "Name Visible"), N(Bool(), "Trackable"), N(U32(), "Lock Style"),
                        N(U32(), "Plot Number"), N(I32(), "Marker Index"),
                        N(Cluster({N(DBL(), "X"), N(DBL(), "Y")}), "Location")}));
    // Rest unknown after "Z Format" of the last cluster, whose name is unknown.
    case 272:
      return Cluster({N(Bool(), "Interpolate Color"), N(U32(), "Low Color"), N(U32(), "High Color"),
                      N(A(Cluster({DBL(), U32()})), "Color Array"), N(U8(), "Z Scale Fit"),
                      N(Cluster({N(DBL(), "Zo"), N(DBL(), "delta Z")}), "Zo and delta Z"), N(U8(), "Z Style"),
                      Cluster({N(U8(), "Z Format")})});
    case 273:
      return Cluster({N(DBL(), "Cursor X"), N(DBL(), "Cursor Y")});
    case 274:
      return Cluster({N(DBL(), "Zo"), N(DBL(), "deltaZ")});
    case 275:
      return Range("X Minimum", "X Maximum", "X Increment");
    case 276:
      return Range("Y Minimum", "Y Maximum", "Y Increment");
    case 277:
      return Range("Z Minimum", "Z Maximum", "Z Increment");
    // Rest unknown after "Y Flipped".
    case 278:
      return Cluster({N(U8(), "Y Scale Fit"), N(Cluster({N(DBL(), "Yo"), N(DBL(), "delta Y")}), "Yo and delta Y"),
                      N(U8(), "Y Style"), N(FormatPrec("Y Format", "Y Precision"), "Y Format & Precision"),
                      N(Range("Y Minimum", "Y Maximum", "Y Increment"), "Y Range"), N(Bool(), "Y Flipped")});
    case 279:
      return Var();
    case 280:
      return Cluster({N(Obj(3), "Refnum"),
                      EL({"Right", "Left", "Top", "Bottom", "Top Right", "Top Left", "Bottom Right", "Bottom Left"},
                         "Relative Dir"),
                      N(Cluster({N(I16(), "Horizontal"), N(I16(), "Vertical")}), "Offset")});
    case 281:
      return Cluster({N(S(), "Creator"), N(S(), "Toolkit"), N(I32(), "Version")});
    // Rest unknown after "Range".
    case 282:
      return Cluster({N(Bool(), "Interpolate Color"), N(U32(), "Low Color"), N(U32(), "High Color"),
                      N(A(Cluster({DBL(), U32()})), "Color Array"), N(U8(), "Style"),
                      N(FormatPrec("Format", "Precision"), "Format & Precision"),
                      N(Range("Minimum", "Maximum", "Increment"), "Range")});
    // The same record as number 267, composed a second time into a block of its own.
    case 283:
      return ScaleStyle();
    case 285:
      return A(Var());
    case 286:
      return Refnum(13);
    case 287:
      return A(Obj(36));
    case 288:
      return A(Obj(6));
    case 289:
      return A(Obj(4));
    case 290:
      return A(Obj(18));
    case 291:
      return A2(U32());
    case 292:
      return Cluster({N(S(), "Font Name"), N(U16(), "Size"), N(Bool(), "Bold"), N(Bool(), "Italic"),
                      N(Bool(), "Underline"), N(Bool(), "Strikeout"), N(U32(), "Color")});
    // Rest unknown after item "SGL" of the last enum, whose further items and
    // name are unknown too.
    case 293:
      return A(Cluster({N(S(), "Parameter Name"), N(I32(), "Num Dimensions"),
                        EW({"Numeric", "Array", "String", "Waveform", "Digital Waveform", "Digital Table", "ActiveX",
                            "Any", "Void"},
                           "Parameter Type"),
                        Enum(TypeCode::EW, {"I8", "I16", "I32", "U8", "U16", "U32", "SGL"})}));
    // Equal in bytes to number 44, as number 352 is to number 36. Every number has its own table
    // entry and block, so two such descriptors have different addresses. Code that wants to know
    // whether two types agree has to compare their contents, not the pointers.
    case 294:
      return A(I16());
    case 295:
      return EW({"read/write", "read-only", "write-only"}, "Access Mode");
    case 296:
      return EW({"open", "open or create", "create or replace", "create or replace - no confirm", "create"},
                "Operation Mode");
    case 297:
      return Range("Minimum", "Maximum", "Increment");
    // Number 298 has no case in this switch. BuiltinTD answers it before the table is asked, as
    // the element of number 366.
    case 299:
      return Obj(46);
    case 300:
      return Obj(47);
    case 301:
      return Cluster({N(Bool(), "Control"), N(Bool(), "Shift"), N(S(), "Key")});
    case 302:
      return Cluster({I32(), A(Cluster({U32(), S(), U32(), U32()}))});
    case 303:
      return Cluster({I32(), U32(), U32(), A(Cluster({U32(), I32(), S(), U32(), U32()}))});
    case 304 ... 308:  // 48 to 52
      return Obj(uInt16(n - 256));
    case 309:
      return Cluster({Cluster({S(), S(), U32(), P(), S()})});
    // Rest unknown after the ninth item of the enum, whose further items and
    // name are unknown too.
    case 310:
      return Cluster({N(S(), "Prompt"), N(S(), "Match Pattern"), FileSelectItems(nullptr, false)});
    case 311:
      return Refnum(16);
    case 312:
      return A(Refnum(16));
    // The kinds run from 1 to 4 here, since 313 - 312 is 1. Kind 0 is number 80, and the later
    // kinds are scattered over rows such as 356 and 364, so the offset holds for these four
    // numbers only.
    case 313 ... 316:
      return DAQ(uInt16(n - 312));
    case 317:
      return EL({"No Fluxport", "Publish", "Subscribe", "Publish & Subscribe"}, "FluxportMode");
    case 318:
      return Cluster({DBL(), DBL(), A(U8()), I32()});
    case 319:
      return Cluster({EL({"Invalid Status", "Unconnected", "Active", "Idle", "Error", "Connecting"}, "Code"),
                      N(S(), "Text")});
    case 320:
      return Obj(53);
    case 321:
      return Obj(54);
    case 322:
      return Obj(55);
    case 323:
      return A(Obj(54));
    case 324:
      return EL({"Page Enabled", "Page Disabled", "Page Disabled & Grayed"}, "Page Enabled State");
    case 325:
      return EL({"Size Tabs To Text", "Size All Tabs to Widest Tab", "FixedTab Size"}, "Tab Size");
    case 326:
      return EW({"Invalid Wire Rule", "Required", "Recommended", "Optional"}, "Conpane Wiring Rule");
    case 327:
      return Obj(56);
    case 328:
      return N(Cluster({N(I32(), "Wizard ID"), N(I32(), "Wizard Version"), N(I32(), "Wizard Data Version"),
                        N(S(), "Wizard Data String")}),
               "Wizard Data");
    case 329:
      return EW({"No Scaling", "Scale All Objects", "Scale Single Object"}, "Scale Mode");
    case 330:
      return EL({"not a typedef", "typedef", "strict typedef"}, "Typedef Type");
    case 331:
      return Cluster({N(U32(), "Major Color"), N(U32(), "Minor Color")});
    case 332:
      return Cluster({I32(), I32(), I32(), I32(), A(Cluster({I32(), Cluster({I16(), I16()})}))});
    // The label goes on the refnum, not on the string type it carries. Number 335 repeats the same
    // expression inside an array, so the two rows should be changed together.
    case 333:
      return N(RefnumCarrying(17, S()), "Notifier Refnum");
    case 334:
      return N(RefnumCarrying(18, S()), "Queue Refnum");
    case 335:
      return A(N(RefnumCarrying(17, S()), "Notifier Refnum"));
    case 336:
      return Cluster({N(I32(), "Row"), N(I32(), "Column")});
    case 337:
      return A(Cluster({N(U32(), "Device ID"), N(S(), "Device Name")}));
    case 338:
      return Refnum(19);
    case 339:
      return Cluster({I32(), A(Cluster({U32(), S()}))});
    case 340:
      return Cluster({I32(), A(Cluster({U32(), I32(), S()}))});
    // Rest unknown after "t0" of the fifth element, whose name is unknown too.
    case 341:
      return A(Cluster({N(S(), "VI Name"), N(S(), "Remote"), N(I32(), "Port"),
                        N(Cluster({N(Stamp(), "t0"), N(U32(), "dt"), N(A(U32()), "bytes")}), "dataout"),
                        Cluster({N(Stamp(), "t0")})}));
    // Rest unknown after the seventh element (a time stamp whose name is
    // unknown).
    case 342:
      return A(Cluster({N(S(), "VI Name"), N(S(), "Remote"), N(S(), "UserName"), N(I32(), "Port"),
                        EL({"Viewing", "Waiting For Control", "Controlling"}, "Status"), N(Stamp(), "Create Time"),
                        Stamp()}));
    case 343:
      return Cluster({I32(), A(ClusterOf({I32(), I32(), I32(), I32(), I32(), I32(), I32(), S(), I32()})),
                      Repeat(I32(), 4)});
    // Two names are involved: the enum carries its own label, "Event Type", from EventTypes, and
    // NamedType adds the type's name around it. Number 440 shows the other form, where the type
    // inside has no label of its own.
    case 344:
      return NamedType("zreventtype.ctl", EventTypes());
    case 345:
      return Booleans({"Shift", "Ctrl", "Alt", "Cmd", "Opt"});
    case 346:
      return Booleans({"Num Pad", "Menu Key"});
    case 347:
      return Booleans({"Double Click", "Menu Key"});
    // Further items and the enum's name unknown.
    case 348:
      return NamedType("zreventvkey.ctl",
                       Enum(TypeCode::EW, {"ASCII", "Enter", "Shift", "Ctrl", "Alt", "Cmd", "Opt", "Caps", "NumLock",
                                           "Clear", "Break", "Up", "Down", "Left", "Right", "Insert", "Delete", "Home",
                                           "End", "PageUp", "PageDown", "Escape", "Help", "Pause", "ScrollLock",
                                           "F1"}));
    case 349:
      return N(RefnumPayload(23, {4, 0, 0, 0}), "Event Registration Refnum");
    case 350:
      return EL({"Size Tabs To Contents", "Size All Tabs to Largest Tab", "Fixed Tab Size"}, "Tab Size");
    case 351:
      return A(Rect16());
    case 352:
      // Number 389 is made of the same seven parts in another order, with one point first and
      // three last. Since element order is part of a cluster's type, the rows can't be merged.
      return A2(U8());
    case 353:
      return Cluster({PointI32(), PointI32(), PointI32(), PointI32(), A(S()), A(S()), A(ListCluster10())});
    case 354:
      return RefnumGeneric(20, "Generic Thing", nullptr);
    case 355:
      return RefnumGeneric(21, "Generic Tag Thing", nullptr);
    case 356:
      return DAQ(5);
    case 357:
      return DAQ(14);
    // Numbers 358 and 362 share the refnum kind and the first string, and only the last string,
    // "Channel" or "Task", tells them apart. Rows without a second string pass null in its place.
    case 358:
      return RefnumGeneric(21, "QJDAQ", "Channel");
    case 359:
      return DAQ(12);
    case 360:
      return DAQ(11);
    case 361:
      return DAQ(17);
    case 362:
      return RefnumGeneric(21, "QJDAQ", "Task");
    case 363:
      return DAQ(13);
    case 364:
      return DAQ(6);
    // A single-element cluster around an array of waveforms with the same flavour number as
    // DBLWaveform. Here the third element is an array of Void made with an explicit third
    // argument, so Array is called directly: A passes the element alone. The elements after "dt"
    // are unnamed.
    case 365:
      return Measure(kFlavourDynamicData,
                     Cluster({A(Measure(3, Cluster({N(Stamp(), "t0"), N(DBL(), "dt"), Array(V(), 1, 0), V(), V()})))}));
    case 366:
      return A(DBLWaveform());
    case 367:
      return Obj(57);
    case 368:
      return Cluster({A(Cluster({S(), A(S())})), Repeat(I32(), 4)});
    case 369:
      return Obj(59);
    case 370:
      return Obj(58);
    case 371:
      return DAQ(15);
    case 372:
      return Obj(16457);
    case 373:
      return N(Cluster({N(DBL(), "X"), N(DBL(), "Y")}), "XYPoint");
    case 374:
      return EL({"PNG", "JPEG", "GIF", "BMP"}, "Image Format");
    case 375:
      return EL({"Portrait", "Landscape", "Rotated Portrait", "Rotated Landscape"}, "Page Orientation");
    case 376:
      return EL({"Standard", "PostScript", "Bitmap"}, "Print Methods");
    // The sides come in the order top, left, bottom, right, whereas Rect16 has left, top, right,
    // bottom. The elements are SGL here and I16 there, and the enum at the end uses the EB type
    // code.
    case 377:
      return Cluster({N(SGL(), "top"), N(SGL(), "left"), N(SGL(), "bottom"), N(SGL(), "right"),
                      N(Enum(TypeCode::EB, {"Inches", "cm"}), "measurement system")});
    // Number 378 is missing just before this row because ArrayOfElement answers it. This record
    // and number 441 have equal contents.
    case 379:
      return Cluster({N(Stamp(), "Minimum"), N(Stamp(), "Maximum"), N(DBL(), "Increment")});
    case 380:
      return Cluster({N(U8(), "OutOfRngActMin"), N(U8(), "OutOfRngActMax"), N(U8(), "OutOfRngActInc")});
    case 381:
      return Obj(60);
    case 382:
      return Str(TypeCode::SubString);
    case 383:
      return EW({"Read", "Write", "ReadWrite", "BufferedRead", "BufferedReadWrite"}, "FluxportMode");
    case 384:
      return Cluster({EL({"Invalid", "Unconnected", "ConnectionActive", "ConnectionIdle", "ConnectionError",
                          "Connecting"},
                         "Fluxport Status"),
                      N(I32(), "Connection Error Code")});
    case 385:
      return A(Cluster({N(S(), "Name"), N(Var(), "Variant Data")}));
    case 388:
      return Obj(61);
    case 389:
      return Cluster({PointI32(), A(S()), A(S()), A(ListCluster10()), PointI32(), PointI32(), PointI32()});
    case 390:
      return Obj(62);
    // Rest unknown after the eleventh element.
    case 391:
      return ClusterOf({PointI32(), A(S()), A(S()), A(ListCluster10()), A(I32()), A2(S()), I32(), I32(), PointI32(),
                        PointI32(), A(I32())});
    case 392:
      return Obj(63);
    case 393:
      return Obj(64);
    // Rest unknown after the tenth element.
    case 394:
      return ClusterOf({PointI32(), A(S()), A(S()), A(ListCluster10()), A(I32()), A2(S()), I32(), I32(), PointI32(),
                        A(Cluster({I32(), S(), I32()}))});
    case 395:
      return A(Cluster({I32(), S(), I32()}));
    case 396:
      return Obj(66);
    case 397:
      return Obj(68);
    case 399:
      return NamedType("zrimagedata.ctl", ImageData());
    case 400:
      return Obj(65);
    case 401:
      return RefnumString(24, "\x0F");
    case 402:
      return Obj(69);
    case 403:
      return Cluster({N(DBL(), "Start"), N(DBL(), "Range")});
    case 404:
      return EL({"not a control VI", "control", "typedef", "strict typedef"}, "Control VI Type");
    case 405:
      return Obj(16463);
    case 406:
      return A(ImageData());
    case 407:
      return A(ListCluster10());
    case 408:
      return RefnumCarrying(25, S());
    case 409:
      return Cluster({N(U32(), "Row"), N(U32(), "Column")});
    case 410:
      return RefnumGeneric(26, "Generic Thing", nullptr);
    case 411:
      return Obj(16460);
    case 412:
      return Obj(16461);
    case 413:
      return EL({"Invalid", "Default", "Floating", "Floating/Auto-Hide", "Modal"}, "FP Behavior");
    case 414:
      return EL({"Invalid", "Standard", "Closed", "Hidden", "Minimized", "Maximized"}, "FP Window State");
    case 415:
      return NamedType("zrsizeaction.ctl", EL({"Minimized", "Maximized", "Resized"}, "Size Action"));
    case 416:
      return NamedType("zrpanelstate.ctl", EL({"Standard", "Minimized", "Maximized"}, "Panel State"));
    case 417:
      return Obj(16462);
    // Obj passes the object type alone, so this row and the next call ObjectRefnum directly to
    // give it a second descriptor as well.
    case 418:
      return ObjectRefnum(70, Enum(TypeCode::EW, {""}));
    case 419:
      return ObjectRefnum(71, Enum(TypeCode::EW, {""}));
    case 420:
      return DAQ(16);
    // Numbers 421 and 422 have the same names throughout; only the type of "Value" differs, EXT
    // here and a string there. The label "Strings and Values" belongs to the cluster inside the
    // array.
    case 421:
      return A(N(Cluster({N(S(), "String"), N(EXT(), "Value")}), "Strings and Values"));
    case 422:
      return A(N(Cluster({N(S(), "String"), N(S(), "Value")}), "Strings and Values"));
    case 423:
      return Repeat(I32(), 4);
    case 424:
      return Obj(16466);
    case 425:
      return Cluster({Cluster({S(), S(), U32(), P()})});
    case 426:
      return N(Cluster({N(U16(), "Major Version"), N(U16(), "Minor Version"), N(S(), "ProgID Prefix"),
                        N(A(S()), "Obj CLSIDs"), N(A(S()), "Enum CLSIDs")}),
               "AX Server Info");
    case 427:
      return RefnumString(27, "Event Callback");
    case 428:
      return EW({"Left", "Center", "Right"}, "Justification");
    case 429:
      return A(N(Cluster({N(Cluster({N(I16(), "h"), N(I16(), "v")}), "Position"), N(I32(), "Flags"),
                          EL({"LooseEnd", "Endpoint", "Bend", "Junction"}, "Type"), N(I16(), "Up Joint Index"),
                          N(I16(), "Down Joint Index"), N(I16(), "Left Joint Index"), N(I16(), "Right Joint Index")}),
                 "Joints"));
    case 430:
      return FileSelectItems("select mode", true);
    case 431:
      return Stamp();
    case 434:
      return FileSelectItems("Mode", false);
    case 435:
      return RefnumString(14, "Generic Event");
    case 436:
      return Obj(16464);
    case 437:
      return EL({"Real", "Complex", "Real Vector", "Complex Vector", "Real Matrix", "Complex Matrix", "String", "Path"},
                "Script Node Supported Types");
    case 438:
      return Obj(16465);
    case 439:
      return A(Cluster({N(S(), "Name"), N(U32(), "Color"), N(U8(), "Style"), N(U8(), "Point Style"),
                        N(Bool(), "Name Visible"), N(Bool(), "Allow Drag"), N(U32(), "Lock Style"), N(U32(), "Plot"),
                        N(I32(), "Index"), N(Cluster({N(DBL(), "X"), N(DBL(), "Y")}), "Position")}));
    case 440:
      return NamedType("zreventsource.ctl", U32());
    case 441:
      return Cluster({N(Stamp(), "Minimum"), N(Stamp(), "Maximum"), N(DBL(), "Increment")});
    case 442:
      return RefnumGeneric(28, "Generic Thing", nullptr);
    case 443:
      return RefnumGeneric(29, "Generic Thing", nullptr);
    case 444:
      return EL({"PNG", "JPEG", "EMF"}, "Image Data to Formatted Byte Array");
    case 445:
      return EL({"Text Ring", "Pict Ring", "Text and Pict Ring"}, "Ring Flavor");
    case 446 ... 450:  // 16467 to 16471
      return Obj(uInt16(n + 16021));
    case 451:
      return Cluster({I32(), I32(), I32(), S()});
    case 452:
      return A(N(Cluster({N(P(), "Code Base"), N(S(), "Assembly Name")}), ".NET Assembly List"));
    case 453:
      return N(Cluster({N(I32(), "Horizontal"), N(I32(), "Vertical")}), "Point32");
    case 454:
      return Alarm();
    // The error cluster is completed to the shape every error cluster has;
    // its name and any further elements are unknown.
    case 455:
      return ClusterOf({N(U32(), "Period"), N(U32(), "Initial Offset"), N(U32(), "Loop Priority"),
                        N(I32(), "Timeout (ms)"), N(I32(), "Log Idx"), N(I32(), "Mode"), N(S(), "source"),
                        N(S(), "loop name"), Alarm(), A(I32()), ErrorCluster()});
    case 456:
      return A(Cluster({S(), I16(), I16(), I32()}));
    case 457:
      return EL({"None", "Zorrel", "Mac OS", "Windows", "Default"}, "Expand/Contract Symbol");
    // The two adjacent literals are joined into one string, so the blank that ends the first is
    // part of it and must stay.
    case 458:
      return RefnumString(24, "System.Object, mscorlib, Version=1.0.3300.0, Culture=neutral, "
                              "PublicKeyToken=b77a5c561934e089");
    case 469:
      return A(Obj(16421));
    case 470:
      return Obj(72);
    case 471:
      return Cluster({A(Bool()), A(Bool())});
    case 472:
      return Refnum(31);
    case 473:
      return A(Cluster({N(S(), "Address"), N(S(), "Device Name")}));
    case 474:
      return EW({"X-Scale", "Y-Scale", "Z-Scale"}, "zrgraphscalekind.ctl");
    case 475:
      return Cluster({N(S(), "name"), N(S(), "description")});
    case 476:
      return A(N(Cluster({EL({"Submenu", "VI", "Express VI", "Built In", "Empty"}, "Palette Item Type"),
                          N(S(), "short name"), N(S(), "Item name"), N(P(), "file path"), N(A(U8()), "image")}),
                 "palette item information"));
    case 478 ... 481:  // 16476 to 16479
      return Obj(uInt16(n + 15998));
    case 482:
      return A(Obj(16479));
    case 483:
      return Obj(16480);
    case 484:
      return Obj(16481);
    case 485:
      return A(Obj(16480));
    case 486:
      return A(Obj(16481));
    case 487:
      return EW({"InvalidMode", "ViMode", "ViPtrIndMode", "IndeterminateMode"}, "Source Mode");
    case 489:
      return Obj(73);
    // The wire reference has the same object type as number 213, which the run from 158 yields as
    // 213 + 16226 = 16439. The next row is an array of that type and equals number 222.
    case 491:
      return A(Cluster({N(S(), "Name"), N(A(I16()), "TypeDesc"), N(Obj(16439), "WireRef"), N(Bool(), "IsSource")}));
    case 492:
      return A(Obj(16439));
    // Gaps in the numbering, such as 284, 432, 433 and 459 to 468, end here. The empty result
    // makes Keep return null, which BuiltinTD passes to its caller. Numbers 378, 386, 387 and 398
    // would end here too, but MakeBuiltin tries ArrayOfElement first.
    default:
      return {};
  }
}

// The one-dimensional array descriptor whose element descriptor is number
// n (378, 386, 387 and 398; 298 is the element of number 366); empty for
// any other number.
Bytes ArrayOfElement(int32 n) {
  // The result is the whole array, though the number stands for the element: for 378 this returns
  // an array of time stamps, and MakeBuiltin then steps inside to the time stamp. A number added
  // here needs no case in ComposeBuiltin, since that function is reached only when this one
  // returns empty.
  switch (n) {
    case 378:
      return A(Stamp());
    case 386:
      return A(DigitalData());
    // The error cluster is completed to the shape every error cluster has;
    // its name and any further elements are unknown.
    case 387:
      return A(Measure(kFlavourDigitalWaveform,
                       Cluster({N(Stamp(), "t0"), N(DBL(), "dt"), N(DigitalData(), "Y"), ErrorCluster()})));
    // Close to DBLWaveform but a different type: the flavour is 1, "t0" is a DBL instead of a time
    // stamp, and "hi res t0" stands between the error and the attributes.
    case 398:
      return A(Measure(1, Cluster({N(DBL(), "t0"), N(DBL(), "dt"), N(A(DBL()), "Y"), N(ErrorCluster(), "error"),
                                   N(Cluster({DBL(), DBL()}), "hi res t0"), N(Var(), "attributes")})));
    default:
      return {};
  }
}

// Event data record n: eleven common fields, then the kind's own; empty
// for a kind without one. Kind 18 shares kind 0's record.
Bytes ComposeEvent(int32 n) {
  // Puts the kind's own fields after the common ones in one flat cluster, so they start at index
  // 11 counted from 0. Kind 2 adds three U32 and ends with fourteen fields, its own at 11 to 13. A
  // change to the common list moves the own fields of every kind.
  auto record = [](std::vector<Bytes> own) {
    std::vector<Bytes> fields = {I32(), I32(), I32(), I32(), I32(), I32(), I32(), I32(), U32(), U32(), I32()};
    fields.insert(fields.end(), own.begin(), own.end());
    return ClusterOf(fields);
  };
  // These give one nested cluster each, not two or five separate fields. Kind 4 therefore adds
  // four fields to the common eleven, a point, a U16 and two clusters, and has fifteen in all.
  const auto twoBool = [] { return UnnamedBooleans(2); };
  const auto fiveBool = [] { return UnnamedBooleans(5); };
  const auto objRef = [] { return Obj(36); };
  switch (n) {
    case 0: return record({});
    case 1: return record({Bool()});
    case 2: return record({U32(), U32(), U32()});
    case 3: return record({Refnum(9), S(), S()});
    case 4: return record({PointI32(), U16(), twoBool(), fiveBool()});
    case 5: return record({PointI32()});
    case 6: return record({I16(), I16(), I16(), twoBool(), fiveBool(), objRef()});
    case 7: return record({I16(), twoBool(), fiveBool(), objRef()});
    // Kinds 8 and 13 are kind 4 with one more field at the end, an I32 and a string; kind 12
    // extends kind 10 by a U8 in the same way. The shared fields keep their positions, so a change
    // to one of these rows usually concerns its relatives.
    case 8: return record({PointI32(), U16(), twoBool(), fiveBool(), I32()});
    case 9: return record({S()});
    case 10: return record({S(), S(), Bool(), fiveBool()});
    case 11: return record({Repeat(I16(), 4), Repeat(I16(), 4), I32(), I32()});
    case 12: return record({S(), S(), Bool(), fiveBool(), U8()});
    case 13: return record({PointI32(), U16(), twoBool(), fiveBool(), S()});
    case 14: return record({Refnum(9)});
    case 15: return record({I16(), I32(), I32(), Repeat(DBL(), 5)});
    case 16: return record({A(objRef())});
    case 17: return record({P()});
    default: return {};
  }
}

// The composed descriptors, each made on its first use and kept for the
// engine's life: a start composes only the few it asks for. An entry
// once made is read without the lock.
template <int32 kCount>
class LazyTable {
 public:
  // n has to be from 0 to kCount - 1; it is not checked here, and BuiltinTD and EventDataTD do so
  // before they call. The composer runs with the lock held and must not call Get on the same table
  // again, because std::mutex can't be locked twice by one thread.
  template <typename Compose>
  const TypeDesc *Get(int32 n, Compose compose) {
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished bytes behind it. A number without a descriptor stays null, so it fails
    // this test every time and takes the lock on each call.
    if (const TypeDesc *td = entries_[n].load(std::memory_order_acquire)) return td;
    std::lock_guard<std::mutex> hold(lock_);
    // Marked made only once composed: a composition that ran out of
    // memory (and threw) is tried again by the next use.
    if (!made_[n]) {
      // The table passes itself along so that the composer can store its bytes with Keep. A second
      // thread that waited for the lock finds made_ set and skips this, so a number is composed
      // successfully at most once.
      entries_[n].store(compose(n, this), std::memory_order_release);
      made_[n] = true;
    }
    // Relaxed order is enough because the lock is held, and stores to the entry happen under the
    // same lock. The result may be null, for a number that has no descriptor.
    return entries_[n].load(std::memory_order_relaxed);
  }
  // Keeps td for the engine's life; null for an empty one.
  const TypeDesc *Keep(Bytes td) {
    if (td.empty()) return nullptr;
    // Each block is a heap object behind its own pointer. When blocks_ grows, only those pointers
    // move, and the addresses already handed out stay valid. Holding the Bytes directly in the
    // vector would tie that to how Bytes moves its contents.
    blocks_.push_back(std::make_unique<Bytes>(std::move(td)));
    return reinterpret_cast<const TypeDesc *>(blocks_.back()->data());
  }

 private:
  std::mutex lock_;
  // Atomic because Get reads them before it takes the lock. Null has two meanings, not made yet or
  // no such descriptor, and made_ tells them apart.
  std::atomic<const TypeDesc *> entries_[kCount] = {};
  // Read and written only under the lock, so plain bool will do. It is set for numbers without a
  // descriptor too, which keeps them from being composed again on later calls.
  bool made_[kCount] = {};
  // Owns the bytes behind the entries. Blocks are only added, never removed or changed, since
  // callers may hold pointers into them. An entry need not point at the start of its block: the
  // one for 378 points inside an array.
  std::vector<std::unique_ptr<Bytes>> blocks_;
};

// The static pointer is set once even if several threads arrive together, as C++ guarantees for
// local statics. The table is never deleted, so descriptors can still be read while other static
// objects are being destroyed at exit.
LazyTable<kBuiltinTDCount> &Builtins() {
  static auto *table = new LazyTable<kBuiltinTDCount>;
  return *table;
}
// A table of its own, with its own lock and numbering: event kind 5 and built-in number 5 have
// nothing to do with each other.
LazyTable<kEventDataTDCount> &Events() {
  static auto *table = new LazyTable<kEventDataTDCount>;
  return *table;
}

// For the element numbers the whole array is kept as the block and the pointer to its element
// becomes the entry, so the array has to live as long as the element is used. For other numbers
// the first Keep gets empty bytes, adds no block and returns null, and the usual composer runs.
const TypeDesc *MakeBuiltin(int32 n, LazyTable<kBuiltinTDCount> *table) {
  if (const TypeDesc *array = table->Keep(ArrayOfElement(n))) return TDPArrayElement(array);
  return table->Keep(ComposeBuiltin(n));
}
const TypeDesc *MakeEvent(int32 n, LazyTable<kEventDataTDCount> *table) { return table->Keep(ComposeEvent(n)); }

}  // namespace

const TypeDesc *BuiltinTD(int32 n) {
  // Handled before the table is entered. Were it done in MakeBuiltin, the inner call for 366 would
  // try to take the lock that Get already holds. This way 298 needs no entry, and its pointer lies
  // inside the block of 366, which the inner call composes if needed.
  if (n == 298) return TDPArrayElement(BuiltinTD(366));
  // The range test comes before the table is touched because n is used there as an array index. A
  // negative or too large number gives null, the same answer as a gap in the numbering, so callers
  // have one case to test.
  return n >= 0 && n < kBuiltinTDCount ? Builtins().Get(n, MakeBuiltin) : nullptr;
}
const TypeDesc *EventDataTD(int32 n) {
  // Done before the lookup, so both kinds return the very same pointer and not just equal bytes.
  if (n == 18) n = 0;
  return n >= 0 && n < kEventDataTDCount ? Events().Get(n, MakeEvent) : nullptr;
}

// Works in two steps: InternTD turns the descriptor into a stored number, then RegisterTypeID
// gives that number an id in the VI that owns the heap. A result of 0 means no id, whether td was
// null, nothing was stored or the registration failed.
TypeID NewTypeIDForTD(ObjHeap fpHeap, const TypeDesc *td) {
  const int32 stored = td ? InternTD(td) : 0;
  TypeID id = 0;
  // The order of the test matters: with nothing stored, neither the heap's owner nor the
  // registration is called. On an error the function returns 0 and not id, so a value left in id
  // by a failed call does not get out.
  if (!stored || RegisterTypeID(ObjHeapOwnerVI(fpHeap), stored, &id) != kErrNone) return 0;
  return id;
}

// Joins the lookup and the registration for a built-in number. A number out of range or in a gap,
// 284 for instance, yields 0 without the heap being used.
TypeID TypeIDOfStdTD(ObjHeap fpHeap, int32 n) {
  const TypeDesc *td = BuiltinTD(n);
  return td ? NewTypeIDForTD(fpHeap, td) : 0;
}
