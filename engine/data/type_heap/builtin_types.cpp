// The built-in descriptors. They are composed once, on first use, into
// blocks that live as long as the engine; the table then hands out
// constant pointers. Numbers 298, 378, 386, 387 and 398 are the element
// descriptors of one-dimensional array descriptors and share their bytes.
//
// Some rows are known only in part; each says so where it stops ("rest
// unknown"): those descriptors hold the elements known so far.
#include <memory>
#include <mutex>
#include <vector>

#include "data/descriptors/td_internal.h"
#include "data/type_heap/type_heap.h"

using namespace tdc;

namespace {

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
Bytes N(const Bytes &td, const char *name) { return Named(td, name); }
Bytes A(const Bytes &element) { return Array(element); }
Bytes A2(const Bytes &element) { return Array(element, 2); }
Bytes Obj(uInt16 type) { return ObjectRefnum(type); }
Bytes EL(std::initializer_list<const char *> items, const char *name) { return N(Enum(TypeCode::EL, items), name); }
Bytes EW(std::initializer_list<const char *> items, const char *name) { return N(Enum(TypeCode::EW, items), name); }
Bytes Repeat(const Bytes &td, int n, std::vector<Bytes> into = {}) {
  for (int i = 0; i < n; ++i) into.push_back(td);
  return ClusterOf(into);
}
Bytes PointI32() { return Cluster({I32(), I32()}); }
Bytes Stamp() { return Measure(kFlavourTimestamp, Repeat(I32(), 4)); }
Bytes ErrorCluster() { return Cluster({N(Bool(), "status"), N(I32(), "code"), N(S(), "source")}); }
Bytes Rect16() {
  return N(Cluster({N(I16(), "left"), N(I16(), "top"), N(I16(), "right"), N(I16(), "bottom")}), "Rectangle");
}
Bytes FormatPrec(const char *format, const char *precision) {
  return Cluster({N(U8(), format), N(U8(), precision)});
}
Bytes Range(const char *min, const char *max, const char *inc) {
  return Cluster({N(DBL(), min), N(DBL(), max), N(DBL(), inc)});
}
Bytes ListCluster10() {
  return ClusterOf({I32(), I32(), U32(), I32(), I32(), I32(), I32(), I32(), I32(), I32()});
}
Bytes ScaleStyle() {
  return Cluster({N(U8(), "Style"), N(FormatPrec("Format", "Precision"), "Format & Precision"),
                  N(Range("Minimum", "Maximum", "Increment"), "Range"), N(Bool(), "Flipped"), N(U8(), "Mapping"),
                  N(Bool(), "Editable")});
}
Bytes DBLWaveform() {
  return Measure(3, Cluster({N(Stamp(), "t0"), N(DBL(), "dt"), N(A(DBL()), "Y"), N(ErrorCluster(), "error"),
                             N(Var(), "attributes")}));
}
Bytes DigitalData() { return Measure(kFlavourDigitalData, Cluster({N(A(U32()), "transitions"), N(A2(U8()), "data")})); }
Bytes ImageData() {
  return N(Cluster({N(I32(), "image type"), N(I32(), "image depth"), N(A(U8()), "image"), N(A(U8()), "mask"),
                    N(A(U32()), "colors"), Rect16()}),
           "Image data");
}
Bytes FileSelectItems(const char *name, bool withDirectories) {
  std::vector<const char *> items = {"existing file", "new file", "new or existing file", "existing dir", "new dir",
                                     "new or existing dir", "existing file (use QRBs)", "new file (use QRBs)",
                                     "new or existing file (use QRBs)"};
  if (withDirectories) items.push_back("new or existing file or directory (use QRBs)");
  Bytes e = EnumItems(TypeCode::EL, items);
  return name ? N(e, name) : e;
}
Bytes Booleans(std::initializer_list<const char *> names) {
  std::vector<Bytes> elements;
  for (const char *name : names) elements.push_back(N(Bool(), name));
  return ClusterOf(elements);
}
Bytes UnnamedBooleans(int n) { return Repeat(Bool(), n); }

struct Tables {
  std::vector<std::unique_ptr<Bytes>> blocks;
  const TypeDesc *builtin[kBuiltinTDCount] = {};
  const TypeDesc *event[kEventDataTDCount] = {};

  const TypeDesc *Keep(Bytes td) {
    blocks.push_back(std::make_unique<Bytes>(std::move(td)));
    return blocks.back()->data();
  }
  void Set(int32 n, Bytes td) { builtin[n] = Keep(std::move(td)); }
  // n names the element of the one-dimensional array descriptor.
  void SetElementOf(int32 n, const TypeDesc *array) { builtin[n] = TDPArrayElement(array); }

  // The numbered descriptors, one run of numbers per function (numbers
  // were given in the order the types arrived, so each run holds several
  // families), then the event data records.
  void Fill();
  void FillScalarsAndRecords();
  void FillObjectReferences();
  void FillPanelAndScaleTypes();
  void FillConnectionAndWaveformTypes();
  void FillWindowEventAndPaletteTypes();
  void FillEvents();
};

void Tables::Fill() {
  FillScalarsAndRecords();
  FillObjectReferences();
  FillPanelAndScaleTypes();
  FillConnectionAndWaveformTypes();
  FillWindowEventAndPaletteTypes();
}

// 0 to 119: the numeric types, the basic shapes, and the records of files,
// VIs and the application.
void Tables::FillScalarsAndRecords() {
  for (int32 code = 0; code <= 14; ++code) Set(code, Scalar(uInt8(code)));
  Set(15, S());
  Set(16, Bool());
  Set(17, Handle(0));
  Set(18, Cluster({}));
  Set(19, A(V()));
  Set(20, Cluster({V()}));
  Set(21, A(Bool()));
  Set(22, A(Cluster({DBL(), DBL()})));
  Set(23, A2(V()));
  Set(24, Repeat(N(I32(), " "), 9));
  Set(25, A(S()));
  Set(26, A(EXT()));
  Set(27, A2(DBL()));
  Set(28, A(U8()));
  Set(29, Union({Cluster({U16()})}));
  Set(30, Cluster({I32(), U32(), A(Cluster({U32(), U32(), S()}))}));
  Set(31, P());
  Set(32, A(Cluster({V()})));
  Set(33, Str(TypeCode::String2));
  Set(34, Cluster({A(EXT()), A(EXT())}));
  Set(35, Refnum(2));
  Set(36, A2(U8()));
  Set(37, Refnum(3));
  Set(38, Cluster({I32(), I32(), I32(), A(I32())}));
  Set(39, Refnum(0));
  Set(40, Function({}));
  // Rest unknown after the sixth element of the last array's cluster.
  Set(41, Cluster({A(ClusterOf({I32(), I8(), I8(), I16(), I16(), I16(), I16(), I16(), S(), I32(),
                                A(Cluster({I16(), I16()})), U32(), U32(), I16(), I16(), I32(), I32(), I16()})),
                   I32(), I32(), UnnamedBooleans(4), A(Cluster({U32(), U32(), U16(), U8(), U8(), U32()}))}));
  Set(42, A(I32()));
  Set(43, A(Cluster({A(Cluster({EXT(), EXT()}))})));
  Set(44, A(I16()));
  Set(45, A(Cluster({DBL(), U32()})));
  Set(46, A2(S()));
  Set(47, ClusterOf({I32(), I32(), I32(), I32(), I32(), I32(), I32(), I32(), U32(), A(S()), A(S()), I32(), I32(),
                     A(ClusterOf({I32(), I32(), U32(), I32(), I32(), I32(), I32(), I32(), I32(), I32(), I32(), I32()})),
                     S(), A2(S()), I32(), I32()}));
  Set(48, Cluster({N(U32(), " "), N(U16(), " ")}));
  Set(49, Cluster({A(U32()), A2(U8()), Repeat(U32(), 4)}));
  Set(50, Refnum(4));
  Set(51, RefnumCarrying(1, V()));
  Set(52, RefnumCarrying(1, Cluster({Cluster({U32(), U16()}), Cluster({})})));
  Set(53, A(DBL()));
  Set(54, Unit(TypeCode::EXTUnit, {{2, -1}, {3, 2}, {4, 1}}));
  Set(55, Unit(TypeCode::EXTUnit, {{2, 1}, {5, 1}}));
  Set(56, Unit(TypeCode::EXTUnit, {{2, -1}, {3, 1}}));
  Set(57, Unit(TypeCode::EXTUnit, {{2, -2}, {3, 3}, {4, -1}}));
  Set(58, Unit(TypeCode::EXTUnit, {{7, -1}}));
  Set(59, Unit(TypeCode::EXTUnit, {{3, -1}}));
  Set(60, Unit(TypeCode::EXTUnit, {{2, -2}, {3, 2}, {4, 1}, {6, -1}, {7, -1}}));
  Set(61, Cluster({U16(), I16(), A(Cluster({U32(), U32(), S()}))}));
  Set(62, N(ErrorCluster(), "error IO"));
  Set(63, N(Enum(TypeCode::EW, {"existing file", "new file", "new or existing file", "existing dir", "new dir",
                                "new or existing dir", "existing file (use QRBs)", "new file (use QRBs)",
                                "new or existing file (use QRBs)"}),
            "select mode"));
  Set(64, EW({"read/write", "read-only", "write-only", "write-only (truncate)"}, "open mode"));
  Set(65, EW({"deny read/write", "deny write-only", "deny none"}, "deny mode"));
  Set(66, EW({"start", "end", "current"}, "pos mode"));
  Set(67, EW({"short", "long", "abbreviated"}, "date mode"));
  Set(68, Enum(TypeCode::EB, {""}));
  Set(69, Enum(TypeCode::EW, {""}));
  Set(70, Enum(TypeCode::EL, {""}));
  Set(71, Refnum(5));
  Set(72, RefnumString(14, "Instr"));
  Set(73, Obj(1));
  Set(74, ClusterOf({DBL(), DBL(), DBL(), DBL(), DBL(), DBL(), DBL(), DBL(), DBL(), I16(), I16(), I16(), I16(), I16(),
                     I16(), U32(), U32(), A(Cluster({DBL(), U32()}))}));
  Set(75, N(Cluster({N(I16(), "Horizontal"), N(I16(), "Vertical")}), "Point"));
  Set(76, EW({"Contents", "Key", "Close"}, "Control Online Help"));
  Set(77, A(U16()));
  Set(78, A(U32()));
  Set(79, N(Cluster({N(S(), "Node"), N(I32(), "Column")}), "Top Left"));
  Set(80, DAQ(0));
  Set(81, Cluster({A(U32())}));
  Set(82, ExtObject(1));
  Set(83, RefnumString(7, "\x0F"));
  Set(84, A(SGL()));
  Set(85, A2(SGL()));
  Set(86, A(ExtObject(1)));
  Set(87, A2(ExtObject(1)));
  Set(88, Cluster({I32(), I32(), A(Cluster({I32(), I32(), U8(), U8(), I16()})), A(S()), Repeat(I32(), 4)}));
  Set(89, EW({"Standard", "Buffered", "CRLF", "Immediate"}, "Mode"));
  Set(90, A(Refnum(5)));
  Set(91, Rect16());
  Set(92, EL({"None", "ZR", "Mac", "Win", "Default"}, "Twisty Type"));
  Set(93, Refnum(9));
  Set(94, N(Cluster({N(Bool(), "include Shift key?"), N(S(), "shortcut key")}), "Shortcut"));
  Set(95, EL({"No Reservation", "Reserved for Editing", "Reserved for Calling"}, "VIRef Reservation"));
  Set(96, Obj(2));
  Set(97, EL({"Bad", "Idle", "Run top level", "Running"}, "VI exec state"));
  Set(98, Obj(67));
  Set(99, EL({"Custom", "Standard", "Using Panel", "Using SubVI", "Complete"}, "Print Format"));
  Set(100, EL({"PNG", "JPEG", "GIF"}, "HTML Image Format"));
  Set(101, EL({"invalid priority", "background priority", "normal priority", "above normal priority", "high priority",
               "time critical priority", "subroutine"},
              "Priority"));
  Set(102, EL({"invalid execution system", "user interface", "standard", "instrument i/o", "data acquisition",
               "other 1", "other 2", "same as caller"},
              "Prefferred Execution System"));
  Set(103, A(P()));
  // Rest unknown after "viflags2".
  Set(104, A(Cluster({N(P(), "path"),
                      EL({"Instrument", "Control", "CIN", "External subroutine", "Shared library", "Run-time menu",
                          "Help file", "Palette menu"},
                         "type"),
                      N(U32(), "iState"), N(U16(), "iStyle"), N(U16(), "wStyle"), N(U16(), "buttons"),
                      N(U32(), "viflags"), N(U32(), "viflags2")})));
  // Seven items; the names of items 1 to 6 are unknown and left empty.
  Set(105, EL({"invalid app kind", "", "", "", "", "", ""}, "ApplicationKind"));
  Set(106, EL({"invalid OS target", "Mac OS", "Windows 3.1", "Windows 95/NT", "Solaris 1", "Solaris 2", "HP-UX",
               "PowerMAX", "Linux", "Irix", "Rhapsody", "BeOS", "AIX", "OSF1", "VxWorks", "PharLap", "Carbon", "RTX"},
              "ApplicationOSTarget"));
  Set(107, EL({"invalid CPU target", "Motorola 68K", "PowerPC", "Intel x86", "SPARC", "PA-RISC", "MIPS", "Alpha"},
              "ApplicationCPUTarget"));
  Set(108, A(Cluster({N(Cluster({N(I16(), "left"), N(I16(), "top"), N(I16(), "right"), N(I16(), "bottom")}), "bounds"),
                      N(I16(), "depth")})));
  Set(109, RefnumPayload(15, {3, 'I', 'V', 'I', 0}));
  Set(110, EL({"invalid VI type", "Standard VI", "Control VI", "Global VI", "Polymorphic VI", "Configuration VI",
               "SubSystem"},
              "VI Type"));
  Set(111, EL({"invalid lock state", "Not Locked", "Locked (No Password)", "Password-protected"}, "VI Lock State"));
  Set(112, N(Cluster({N(I16(), "resID"), N(I16(), "permutation"), N(I32(), "funcode"),
                      N(A(Cluster({N(U16(), "flags"), N(A(I16()), "typedesc"), N(S(), "name")})), "termAry")}),
             "ConPaneData"));
  Set(113, A(Cluster({N(S(), "name"), N(A(I16()), "type desc"), N(S(), "flat data")})));
  // Rest unknown after "# local writes".
  {
    std::vector<Bytes> counts;
    for (const char *name : {"# nodes", "# signals", "# structures", "# diagrams", "diag depth", "# controls",
                             "# indicators", "# inputs", "# outputs", "# global reads", "# global writes",
                             "# local reads", "# local writes"})
      counts.push_back(N(U32(), name));
    Set(114, ClusterOf(counts));
  }
  Set(115, Cluster({I32(), A(S())}));
  Set(116, RefnumString(11, "OPTRA"));
  Set(117, Obj(3));
  Set(118, V());
  Set(119, Obj(4));
}

// 120 to 241: object references of every object type and arrays of them.
void Tables::FillObjectReferences() {
  for (int32 n = 120; n <= 133; ++n) Set(n, Obj(uInt16(n - 114)));  // object types 6 to 19
  Set(134, Obj(34));
  Set(135, Obj(35));
  for (int32 n = 136; n <= 147; ++n) Set(n, Obj(uInt16(n - 116)));  // 20 to 31
  Set(148, Obj(36));
  Set(149, Obj(37));
  Set(150, Obj(38));
  Set(151, Obj(5));
  for (int32 n = 152; n <= 157; ++n) Set(n, Obj(uInt16(n - 113)));  // 39 to 44
  for (int32 n = 158; n <= 216; ++n) Set(n, Obj(uInt16(n + 16226)));  // 16384 to 16442
  const uInt16 kArraysOfObjects[] = {16398, 16419, 16420, 16400, 16401, 16439, 16386,
                                     16441, 16442, 16385, 16426, 16399, 16384, 16428};
  for (int32 i = 0; i < 14; ++i) Set(217 + i, A(Obj(kArraysOfObjects[i])));
  for (int32 n = 231; n <= 240; ++n) Set(n, Obj(uInt16(n + 16212)));  // 16443 to 16452
  Set(241, A(Obj(16444)));
}

// 242 to 303: references and records of panel objects, plots and scales.
void Tables::FillPanelAndScaleTypes() {
  Set(242, Obj(16453));
  Set(243, A(Cluster({N(I16(), "Vertical"), N(I16(), "Horizontal")})));
  Set(244, Obj(16454));
  Set(245, Obj(16455));
  Set(246, Obj(16456));
  Set(247, Obj(16458));
  Set(248, Obj(16459));
  Set(249, Obj(32));
  Set(250, Obj(33));
  Set(251, Cluster({N(I32(), "Left"), N(I32(), "Top")}));
  Set(252, Cluster({N(U32(), "Width"), N(U32(), "Height")}));
  Set(253, A(Cluster({U32(), U32()})));
  Set(254, FormatPrec("Format", "Precision"));
  Set(255, Cluster({N(U32(), "Text Color"), N(U32(), "BG Color")}));
  Set(256, Cluster({N(U32(), "Selection Start"), N(U32(), "Selection End")}));
  Set(257, Cluster({N(Cluster({N(I32(), "X"), N(I32(), "Y")}), "Mouse Pos"),
                    N(Booleans({"Button Down", "Shift Mod", "Menu Mod", "Option Mod"}), "Mouse Modifiers")}));
  Set(258, PointI32());
  Set(259, Cluster({U32(), U32()}));
  // Rest unknown after "Flipped".
  Set(260, Cluster({N(Bool(), "Interp."), N(U32(), "Low Color"), N(U32(), "High Color"),
                    N(A(Cluster({DBL(), U32()})), "Color Array"), N(U8(), "Scale Style"),
                    N(FormatPrec("Format", "Precision"), "Format&Prec."), N(Range("Min", "Max", "Inc"), "Range"),
                    N(Bool(), "Flipped")}));
  Set(261, Cluster({N(DBL(), "Minimum"), N(DBL(), "Maximum"), N(DBL(), "Increment"), N(DBL(), "Minor Incr"),
                    N(DBL(), "Start")}));
  Set(262, Cluster({N(U32(), "FG Color"), N(U32(), "BG Color")}));
  Set(263, Cluster({N(U32(), "X Color"), N(U32(), "Y Color")}));
  // Rest unknown after "X Flipped".
  Set(264, Cluster({N(U8(), "X Scale Fit"), N(Cluster({N(DBL(), "Xo"), N(DBL(), "delta X")}), "Xo and delta X"),
                    N(U8(), "X style"), N(FormatPrec("X Format", "X Precision"), "X Format & Precision"),
                    N(Range("X Minimum", "X Maximum", "X Increment"), "X Range"), N(Bool(), "X Flipped")}));
  Set(265, Cluster({N(DBL(), "Offset"), N(DBL(), "Multiplier")}));
  Set(266, Cluster({N(DBL(), "Yo"), N(DBL(), "deltaY")}));
  Set(267, ScaleStyle());
  Set(268, Cluster({N(U32(), "Plot Color"), N(U8(), "Plot Interpolation"), N(U8(), "Point Style"),
                    N(U8(), "Line Style"), N(U32(), "Fill/Pt. Color"), N(U8(), "Line Width"),
                    N(U8(), "Bar Plot Style"), N(I16(), "Fill To")}));
  // 269 and 270: rest unknown after "Cursor X" of the last cluster, whose
  // name is unknown too.
  for (int32 n : {269, 270}) {
    const bool plot = n == 269;
    Set(n, Cluster({N(S(), "Cursor Name"), N(U32(), "Cursor Color"), N(U8(), "Cursor Style"),
                    N(U8(), "Cursor Point Style"), N(Bool(), "Cursor Name Visible"), N(Bool(), "Allow Drag"),
                    N(U32(), "Cursor Locked"), N(U32(), plot ? "Cursor Plot" : "Cursor Row"),
                    N(I32(), plot ? "Cursor Index" : "Cursor Column"), Cluster({N(DBL(), "Cursor X")})}));
  }
  Set(271, A(Cluster({N(S(), "Name"), N(U32(), "Color"), N(U8(), "Hair Style"), N(U8(), "Point Style"),
                      N(Bool(), "Name Visible"), N(Bool(), "Trackable"), N(U32(), "Lock Style"),
                      N(U32(), "Plot Number"), N(I32(), "Marker Index"),
                      N(Cluster({N(DBL(), "X"), N(DBL(), "Y")}), "Location")})));
  // Rest unknown after "Z Format" of the last cluster, whose name is unknown.
  Set(272, Cluster({N(Bool(), "Interpolate Color"), N(U32(), "Low Color"), N(U32(), "High Color"),
                    N(A(Cluster({DBL(), U32()})), "Color Array"), N(U8(), "Z Scale Fit"),
                    N(Cluster({N(DBL(), "Zo"), N(DBL(), "delta Z")}), "Zo and delta Z"), N(U8(), "Z Style"),
                    Cluster({N(U8(), "Z Format")})}));
  Set(273, Cluster({N(DBL(), "Cursor X"), N(DBL(), "Cursor Y")}));
  Set(274, Cluster({N(DBL(), "Zo"), N(DBL(), "deltaZ")}));
  Set(275, Range("X Minimum", "X Maximum", "X Increment"));
  Set(276, Range("Y Minimum", "Y Maximum", "Y Increment"));
  Set(277, Range("Z Minimum", "Z Maximum", "Z Increment"));
  // Rest unknown after "Y Flipped".
  Set(278, Cluster({N(U8(), "Y Scale Fit"), N(Cluster({N(DBL(), "Yo"), N(DBL(), "delta Y")}), "Yo and delta Y"),
                    N(U8(), "Y Style"), N(FormatPrec("Y Format", "Y Precision"), "Y Format & Precision"),
                    N(Range("Y Minimum", "Y Maximum", "Y Increment"), "Y Range"), N(Bool(), "Y Flipped")}));
  Set(279, Var());
  Set(280, Cluster({N(Obj(3), "Refnum"),
                    EL({"Right", "Left", "Top", "Bottom", "Top Right", "Top Left", "Bottom Right", "Bottom Left"},
                       "Relative Dir"),
                    N(Cluster({N(I16(), "Horizontal"), N(I16(), "Vertical")}), "Offset")}));
  Set(281, Cluster({N(S(), "Creator"), N(S(), "Toolkit"), N(I32(), "Version")}));
  // Rest unknown after "Range".
  Set(282, Cluster({N(Bool(), "Interpolate Color"), N(U32(), "Low Color"), N(U32(), "High Color"),
                    N(A(Cluster({DBL(), U32()})), "Color Array"), N(U8(), "Style"),
                    N(FormatPrec("Format", "Precision"), "Format & Precision"),
                    N(Range("Minimum", "Maximum", "Increment"), "Range")}));
  Set(283, ScaleStyle());
  Set(285, A(Var()));
  Set(286, Refnum(13));
  Set(287, A(Obj(36)));
  Set(288, A(Obj(6)));
  Set(289, A(Obj(4)));
  Set(290, A(Obj(18)));
  Set(291, A2(U32()));
  Set(292, Cluster({N(S(), "Font Name"), N(U16(), "Size"), N(Bool(), "Bold"), N(Bool(), "Italic"),
                    N(Bool(), "Underline"), N(Bool(), "Strikeout"), N(U32(), "Color")}));
  // Rest unknown after item "SGL" of the last enum, whose further items and
  // name are unknown too.
  Set(293, A(Cluster({N(S(), "Parameter Name"), N(I32(), "Num Dimensions"),
                      EW({"Numeric", "Array", "String", "Waveform", "Digital Waveform", "Digital Table", "ActiveX",
                          "Any", "Void"},
                         "Parameter Type"),
                      Enum(TypeCode::EW, {"I8", "I16", "I32", "U8", "U16", "U32", "SGL"})})));
  Set(294, A(I16()));
  Set(295, EW({"read/write", "read-only", "write-only"}, "Access Mode"));
  Set(296, EW({"open", "open or create", "create or replace", "create or replace - no confirm", "create"},
              "Operation Mode"));
  Set(297, Range("Minimum", "Maximum", "Increment"));
  Set(299, Obj(46));
  Set(300, Obj(47));
  Set(301, Cluster({N(Bool(), "Control"), N(Bool(), "Shift"), N(S(), "Key")}));
  Set(302, Cluster({I32(), A(Cluster({U32(), S(), U32(), U32()}))}));
  Set(303, Cluster({I32(), U32(), U32(), A(Cluster({U32(), I32(), S(), U32(), U32()}))}));
}

// 304 to 393: file dialogs, connections, acquisition, waveforms and
// printing.
void Tables::FillConnectionAndWaveformTypes() {
  for (int32 n = 304; n <= 308; ++n) Set(n, Obj(uInt16(n - 256)));  // 48 to 52
  Set(309, Cluster({Cluster({S(), S(), U32(), P(), S()})}));
  // Rest unknown after the ninth item of the enum, whose further items and
  // name are unknown too.
  Set(310, Cluster({N(S(), "Prompt"), N(S(), "Match Pattern"), FileSelectItems(nullptr, false)}));
  Set(311, Refnum(16));
  Set(312, A(Refnum(16)));
  for (int32 n = 313; n <= 316; ++n) Set(n, DAQ(uInt16(n - 312)));
  Set(317, EL({"No Fluxport", "Publish", "Subscribe", "Publish & Subscribe"}, "FluxportMode"));
  Set(318, Cluster({DBL(), DBL(), A(U8()), I32()}));
  Set(319, Cluster({EL({"Invalid Status", "Unconnected", "Active", "Idle", "Error", "Connecting"}, "Code"),
                    N(S(), "Text")}));
  Set(320, Obj(53));
  Set(321, Obj(54));
  Set(322, Obj(55));
  Set(323, A(Obj(54)));
  Set(324, EL({"Page Enabled", "Page Disabled", "Page Disabled & Grayed"}, "Page Enabled State"));
  Set(325, EL({"Size Tabs To Text", "Size All Tabs to Widest Tab", "FixedTab Size"}, "Tab Size"));
  Set(326, EW({"Invalid Wire Rule", "Required", "Recommended", "Optional"}, "Conpane Wiring Rule"));
  Set(327, Obj(56));
  Set(328, N(Cluster({N(I32(), "Wizard ID"), N(I32(), "Wizard Version"), N(I32(), "Wizard Data Version"),
                      N(S(), "Wizard Data String")}),
             "Wizard Data"));
  Set(329, EW({"No Scaling", "Scale All Objects", "Scale Single Object"}, "Scale Mode"));
  Set(330, EL({"not a typedef", "typedef", "strict typedef"}, "Typedef Type"));
  Set(331, Cluster({N(U32(), "Major Color"), N(U32(), "Minor Color")}));
  Set(332, Cluster({I32(), I32(), I32(), I32(), A(Cluster({I32(), Cluster({I16(), I16()})}))}));
  Set(333, N(RefnumCarrying(17, S()), "Notifier Refnum"));
  Set(334, N(RefnumCarrying(18, S()), "Queue Refnum"));
  Set(335, A(N(RefnumCarrying(17, S()), "Notifier Refnum")));
  Set(336, Cluster({N(I32(), "Row"), N(I32(), "Column")}));
  Set(337, A(Cluster({N(U32(), "Device ID"), N(S(), "Device Name")})));
  Set(338, Refnum(19));
  Set(339, Cluster({I32(), A(Cluster({U32(), S()}))}));
  Set(340, Cluster({I32(), A(Cluster({U32(), I32(), S()}))}));
  // Rest unknown after "t0" of the fifth element, whose name is unknown too.
  Set(341, A(Cluster({N(S(), "VI Name"), N(S(), "Remote"), N(I32(), "Port"),
                      N(Cluster({N(Stamp(), "t0"), N(U32(), "dt"), N(A(U32()), "bytes")}), "dataout"),
                      Cluster({N(Stamp(), "t0")})})));
  // Rest unknown after the seventh element (a time stamp whose name is
  // unknown).
  Set(342, A(Cluster({N(S(), "VI Name"), N(S(), "Remote"), N(S(), "UserName"), N(I32(), "Port"),
                      EL({"Viewing", "Waiting For Control", "Controlling"}, "Status"), N(Stamp(), "Create Time"),
                      Stamp()})));
  Set(343, Cluster({I32(), A(ClusterOf({I32(), I32(), I32(), I32(), I32(), I32(), I32(), S(), I32()})),
                    Repeat(I32(), 4)}));
  // The event types of the event structures.
  const Bytes eventTypes = EL({"Null", "Timeout", "Application Exit", "Application Exit?", "Key Down", "Key Down?",
                               "Key Repeat", "Key Repeat?", "Key Up", "Listbox Double Click", "Menu Activation?",
                               "Menu Selection (App)", "Menu Selection? (App)", "Menu Selection (User)", "Mouse Down",
                               "Mouse Down?", "Mouse Enter", "Mouse Leave", "Mouse Move", "Mouse Up", "Panel Close",
                               "Panel Close?", "Panel Resize", "Tree Double Click", "Tree Drag", "Tree Drag?",
                               "Tree Drop", "Tree Drop?", "Tree Item Close", "Tree Item Close?", "Tree Item Open",
                               "Tree Item Open?", "Value Change"},
                              "Event Type");
  Set(344, NamedType("zreventtype.ctl", eventTypes));
  Set(345, Booleans({"Shift", "Ctrl", "Alt", "Cmd", "Opt"}));
  Set(346, Booleans({"Num Pad", "Menu Key"}));
  Set(347, Booleans({"Double Click", "Menu Key"}));
  // Further items and the enum's name unknown.
  Set(348, NamedType("zreventvkey.ctl",
                     Enum(TypeCode::EW, {"ASCII", "Enter", "Shift", "Ctrl", "Alt", "Cmd", "Opt", "Caps", "NumLock",
                                         "Clear", "Break", "Up", "Down", "Left", "Right", "Insert", "Delete", "Home",
                                         "End", "PageUp", "PageDown", "Escape", "Help", "Pause", "ScrollLock",
                                         "F1"})));
  Set(349, N(RefnumPayload(23, {4, 0, 0, 0}), "Event Registration Refnum"));
  Set(350, EL({"Size Tabs To Contents", "Size All Tabs to Largest Tab", "Fixed Tab Size"}, "Tab Size"));
  Set(351, A(Rect16()));
  Set(352, A2(U8()));
  Set(353, Cluster({PointI32(), PointI32(), PointI32(), PointI32(), A(S()), A(S()), A(ListCluster10())}));
  Set(354, RefnumGeneric(20, "Generic Thing", nullptr));
  Set(355, RefnumGeneric(21, "Generic Tag Thing", nullptr));
  Set(356, DAQ(5));
  Set(357, DAQ(14));
  Set(358, RefnumGeneric(21, "QJDAQ", "Channel"));
  Set(359, DAQ(12));
  Set(360, DAQ(11));
  Set(361, DAQ(17));
  Set(362, RefnumGeneric(21, "QJDAQ", "Task"));
  Set(363, DAQ(13));
  Set(364, DAQ(6));
  Set(365, Measure(kFlavourDynamicData,
                   Cluster({A(Measure(3, Cluster({N(Stamp(), "t0"), N(DBL(), "dt"), Array(V(), 1, 0), V(), V()})))})));
  Set(366, A(DBLWaveform()));
  SetElementOf(298, builtin[366]);
  Set(367, Obj(57));
  Set(368, Cluster({A(Cluster({S(), A(S())})), Repeat(I32(), 4)}));
  Set(369, Obj(59));
  Set(370, Obj(58));
  Set(371, DAQ(15));
  Set(372, Obj(16457));
  Set(373, N(Cluster({N(DBL(), "X"), N(DBL(), "Y")}), "XYPoint"));
  Set(374, EL({"PNG", "JPEG", "GIF", "BMP"}, "Image Format"));
  Set(375, EL({"Portrait", "Landscape", "Rotated Portrait", "Rotated Landscape"}, "Page Orientation"));
  Set(376, EL({"Standard", "PostScript", "Bitmap"}, "Print Methods"));
  Set(377, Cluster({N(SGL(), "top"), N(SGL(), "left"), N(SGL(), "bottom"), N(SGL(), "right"),
                    N(Enum(TypeCode::EB, {"Inches", "cm"}), "measurement system")}));
  SetElementOf(378, Keep(A(Stamp())));
  Set(379, Cluster({N(Stamp(), "Minimum"), N(Stamp(), "Maximum"), N(DBL(), "Increment")}));
  Set(380, Cluster({N(U8(), "OutOfRngActMin"), N(U8(), "OutOfRngActMax"), N(U8(), "OutOfRngActInc")}));
  Set(381, Obj(60));
  Set(382, Str(TypeCode::SubString));
  Set(383, EW({"Read", "Write", "ReadWrite", "BufferedRead", "BufferedReadWrite"}, "FluxportMode"));
  Set(384, Cluster({EL({"Invalid", "Unconnected", "ConnectionActive", "ConnectionIdle", "ConnectionError",
                        "Connecting"},
                       "Fluxport Status"),
                    N(I32(), "Connection Error Code")}));
  Set(385, A(Cluster({N(S(), "Name"), N(Var(), "Variant Data")})));
  SetElementOf(386, Keep(A(DigitalData())));
  // The error cluster is completed to the shape every error cluster has;
  // its name and any further elements are unknown.
  SetElementOf(387, Keep(A(Measure(kFlavourDigitalWaveform,
                                   Cluster({N(Stamp(), "t0"), N(DBL(), "dt"), N(DigitalData(), "Y"), ErrorCluster()})))));
  Set(388, Obj(61));
  Set(389, Cluster({PointI32(), A(S()), A(S()), A(ListCluster10()), PointI32(), PointI32(), PointI32()}));
  Set(390, Obj(62));
  // Rest unknown after the eleventh element.
  Set(391, ClusterOf({PointI32(), A(S()), A(S()), A(ListCluster10()), A(I32()), A2(S()), I32(), I32(), PointI32(),
                      PointI32(), A(I32())}));
  Set(392, Obj(63));
  Set(393, Obj(64));
}

// 394 to 492: panel windows, images, events, palettes and wires.
void Tables::FillWindowEventAndPaletteTypes() {
  // Rest unknown after the tenth element.
  Set(394, ClusterOf({PointI32(), A(S()), A(S()), A(ListCluster10()), A(I32()), A2(S()), I32(), I32(), PointI32(),
                      A(Cluster({I32(), S(), I32()}))}));
  Set(395, A(Cluster({I32(), S(), I32()})));
  Set(396, Obj(66));
  Set(397, Obj(68));
  SetElementOf(398, Keep(A(Measure(1, Cluster({N(DBL(), "t0"), N(DBL(), "dt"), N(A(DBL()), "Y"),
                                               N(ErrorCluster(), "error"), N(Cluster({DBL(), DBL()}), "hi res t0"),
                                               N(Var(), "attributes")})))));
  Set(399, NamedType("zrimagedata.ctl", ImageData()));
  Set(400, Obj(65));
  Set(401, RefnumString(24, "\x0F"));
  Set(402, Obj(69));
  Set(403, Cluster({N(DBL(), "Start"), N(DBL(), "Range")}));
  Set(404, EL({"not a control VI", "control", "typedef", "strict typedef"}, "Control VI Type"));
  Set(405, Obj(16463));
  Set(406, A(ImageData()));
  Set(407, A(ListCluster10()));
  Set(408, RefnumCarrying(25, S()));
  Set(409, Cluster({N(U32(), "Row"), N(U32(), "Column")}));
  Set(410, RefnumGeneric(26, "Generic Thing", nullptr));
  Set(411, Obj(16460));
  Set(412, Obj(16461));
  Set(413, EL({"Invalid", "Default", "Floating", "Floating/Auto-Hide", "Modal"}, "FP Behavior"));
  Set(414, EL({"Invalid", "Standard", "Closed", "Hidden", "Minimized", "Maximized"}, "FP Window State"));
  Set(415, NamedType("zrsizeaction.ctl", EL({"Minimized", "Maximized", "Resized"}, "Size Action")));
  Set(416, NamedType("zrpanelstate.ctl", EL({"Standard", "Minimized", "Maximized"}, "Panel State")));
  Set(417, Obj(16462));
  Set(418, ObjectRefnum(70, Enum(TypeCode::EW, {""})));
  Set(419, ObjectRefnum(71, Enum(TypeCode::EW, {""})));
  Set(420, DAQ(16));
  Set(421, A(N(Cluster({N(S(), "String"), N(EXT(), "Value")}), "Strings and Values")));
  Set(422, A(N(Cluster({N(S(), "String"), N(S(), "Value")}), "Strings and Values")));
  Set(423, Repeat(I32(), 4));
  Set(424, Obj(16466));
  Set(425, Cluster({Cluster({S(), S(), U32(), P()})}));
  Set(426, N(Cluster({N(U16(), "Major Version"), N(U16(), "Minor Version"), N(S(), "ProgID Prefix"),
                      N(A(S()), "Obj CLSIDs"), N(A(S()), "Enum CLSIDs")}),
             "AX Server Info"));
  Set(427, RefnumString(27, "Event Callback"));
  Set(428, EW({"Left", "Center", "Right"}, "Justification"));
  Set(429, A(N(Cluster({N(Cluster({N(I16(), "h"), N(I16(), "v")}), "Position"), N(I32(), "Flags"),
                        EL({"LooseEnd", "Endpoint", "Bend", "Junction"}, "Type"), N(I16(), "Up Joint Index"),
                        N(I16(), "Down Joint Index"), N(I16(), "Left Joint Index"), N(I16(), "Right Joint Index")}),
               "Joints")));
  Set(430, FileSelectItems("select mode", true));
  Set(431, Stamp());
  Set(434, FileSelectItems("Mode", false));
  Set(435, RefnumString(14, "Generic Event"));
  Set(436, Obj(16464));
  Set(437, EL({"Real", "Complex", "Real Vector", "Complex Vector", "Real Matrix", "Complex Matrix", "String", "Path"},
              "Script Node Supported Types"));
  Set(438, Obj(16465));
  Set(439, A(Cluster({N(S(), "Name"), N(U32(), "Color"), N(U8(), "Style"), N(U8(), "Point Style"),
                      N(Bool(), "Name Visible"), N(Bool(), "Allow Drag"), N(U32(), "Lock Style"), N(U32(), "Plot"),
                      N(I32(), "Index"), N(Cluster({N(DBL(), "X"), N(DBL(), "Y")}), "Position")})));
  Set(440, NamedType("zreventsource.ctl", U32()));
  Set(441, Cluster({N(Stamp(), "Minimum"), N(Stamp(), "Maximum"), N(DBL(), "Increment")}));
  Set(442, RefnumGeneric(28, "Generic Thing", nullptr));
  Set(443, RefnumGeneric(29, "Generic Thing", nullptr));
  Set(444, EL({"PNG", "JPEG", "EMF"}, "Image Data to Formatted Byte Array"));
  Set(445, EL({"Text Ring", "Pict Ring", "Text and Pict Ring"}, "Ring Flavor"));
  for (int32 n = 446; n <= 450; ++n) Set(n, Obj(uInt16(n + 16021)));  // 16467 to 16471
  Set(451, Cluster({I32(), I32(), I32(), S()}));
  Set(452, A(N(Cluster({N(P(), "Code Base"), N(S(), "Assembly Name")}), ".NET Assembly List")));
  Set(453, N(Cluster({N(I32(), "Horizontal"), N(I32(), "Vertical")}), "Point32"));
  const Bytes alarm = Cluster({N(I32(), "Alarm"), N(U16(), "Ring"), N(U16(), "Ring 2"), N(I32(), "True Id")});
  Set(454, alarm);
  // The error cluster is completed to the shape every error cluster has;
  // its name and any further elements are unknown.
  Set(455, ClusterOf({N(U32(), "Period"), N(U32(), "Initial Offset"), N(U32(), "Loop Priority"),
                      N(I32(), "Timeout (ms)"), N(I32(), "Log Idx"), N(I32(), "Mode"), N(S(), "source"),
                      N(S(), "loop name"), alarm, A(I32()), ErrorCluster()}));
  Set(456, A(Cluster({S(), I16(), I16(), I32()})));
  Set(457, EL({"None", "Zorrel", "Mac OS", "Windows", "Default"}, "Expand/Contract Symbol"));
  Set(458, RefnumString(24, "System.Object, mscorlib, Version=1.0.3300.0, Culture=neutral, "
                            "PublicKeyToken=b77a5c561934e089"));
  Set(469, A(Obj(16421)));
  Set(470, Obj(72));
  Set(471, Cluster({A(Bool()), A(Bool())}));
  Set(472, Refnum(31));
  Set(473, A(Cluster({N(S(), "Address"), N(S(), "Device Name")})));
  Set(474, EW({"X-Scale", "Y-Scale", "Z-Scale"}, "zrgraphscalekind.ctl"));
  Set(475, Cluster({N(S(), "name"), N(S(), "description")}));
  Set(476, A(N(Cluster({EL({"Submenu", "VI", "Express VI", "Built In", "Empty"}, "Palette Item Type"),
                        N(S(), "short name"), N(S(), "Item name"), N(P(), "file path"), N(A(U8()), "image")}),
               "palette item information")));
  for (int32 n = 478; n <= 481; ++n) Set(n, Obj(uInt16(n + 15998)));  // 16476 to 16479
  Set(482, A(Obj(16479)));
  Set(483, Obj(16480));
  Set(484, Obj(16481));
  Set(485, A(Obj(16480)));
  Set(486, A(Obj(16481)));
  Set(487, EW({"InvalidMode", "ViMode", "ViPtrIndMode", "IndeterminateMode"}, "Source Mode"));
  Set(489, Obj(73));
  Set(491, A(Cluster({N(S(), "Name"), N(A(I16()), "TypeDesc"), N(Obj(16439), "WireRef"), N(Bool(), "IsSource")})));
  Set(492, A(Obj(16439)));
}

// Event data records: eleven common fields, then the kind's own.
void Tables::FillEvents() {
  auto record = [](std::vector<Bytes> own) {
    std::vector<Bytes> fields = {I32(), I32(), I32(), I32(), I32(), I32(), I32(), I32(), U32(), U32(), I32()};
    fields.insert(fields.end(), own.begin(), own.end());
    return ClusterOf(fields);
  };
  const Bytes twoBool = UnnamedBooleans(2), fiveBool = UnnamedBooleans(5), objRef = Obj(36);
  event[0] = event[18] = Keep(record({}));
  event[1] = Keep(record({Bool()}));
  event[2] = Keep(record({U32(), U32(), U32()}));
  event[3] = Keep(record({Refnum(9), S(), S()}));
  event[4] = Keep(record({PointI32(), U16(), twoBool, fiveBool}));
  event[5] = Keep(record({PointI32()}));
  event[6] = Keep(record({I16(), I16(), I16(), twoBool, fiveBool, objRef}));
  event[7] = Keep(record({I16(), twoBool, fiveBool, objRef}));
  event[8] = Keep(record({PointI32(), U16(), twoBool, fiveBool, I32()}));
  event[9] = Keep(record({S()}));
  event[10] = Keep(record({S(), S(), Bool(), fiveBool}));
  event[11] = Keep(record({Repeat(I16(), 4), Repeat(I16(), 4), I32(), I32()}));
  event[12] = Keep(record({S(), S(), Bool(), fiveBool, U8()}));
  event[13] = Keep(record({PointI32(), U16(), twoBool, fiveBool, S()}));
  event[14] = Keep(record({Refnum(9)}));
  event[15] = Keep(record({I16(), I32(), I32(), Repeat(DBL(), 5)}));
  event[16] = Keep(record({A(objRef)}));
  event[17] = Keep(record({P()}));
}

const Tables &TheTables() {
  static const Tables *tables = [] {
    auto *t = new Tables;
    t->Fill();
    t->FillEvents();
    return t;
  }();
  return *tables;
}

}  // namespace

const TypeDesc *BuiltinTD(int32 n) { return n >= 0 && n < kBuiltinTDCount ? TheTables().builtin[n] : nullptr; }
const TypeDesc *EventDataTD(int32 n) { return n >= 0 && n < kEventDataTDCount ? TheTables().event[n] : nullptr; }

TypeID NewTypeIDForTD(ObjHeap fpHeap, const TypeDesc *td) {
  const int32 stored = td ? InternTD(td) : 0;
  TypeID id = 0;
  if (!stored || RegisterTypeID(ObjHeapOwnerVI(fpHeap), stored, &id) != kErrNone) return 0;
  return id;
}

TypeID TypeIDOfStdTD(ObjHeap fpHeap, int32 n) {
  const TypeDesc *td = BuiltinTD(n);
  return td ? NewTypeIDForTD(fpHeap, td) : 0;
}
