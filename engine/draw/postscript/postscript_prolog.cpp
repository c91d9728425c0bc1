// The prolog written at the start of every PostScript page: the
// procedures the drawing operations call (paths, arcs, pattern fills,
// text), the eight fill patterns, the text constants, the Windows-1252
// encoding vector the fonts are re-encoded with, and the outline fonts.
// Coordinates are the engine's, y growing downwards; the page matrix
// written before the prolog places them.
#include "draw/postscript/postscript_internal.h"

namespace {
// One line each; PSWritePrologLines ends each with a carriage return.
const char *const kPrologLines[] = {
    "/bdf{bind def}bind def",
    "/xdf{exch def}bdf",
    "/rect {/btm xdf /rt xdf /top xdf /lf xdf newpath lf top moveto rt top lineto rt btm lineto lf btm lineto "
    "closepath} bdf",
    "/polyLine {newpath 3 1 roll moveto {aload pop lineto} forall stroke} bdf",
    "/clipPoly {newpath 3 1 roll moveto {aload pop lineto} forall closepath eoclip} bdf",
    "/paintPoly {newpath 3 1 roll moveto {aload pop lineto} forall closepath eofill} bdf",
    "/arcguts {/arcNeg xdf /endAngle xdf /startAngle xdf /htRad xdf /wtRad xdf /yCenter xdf /xCenter xdf "
    "matrix currentmatrix newpath xCenter yCenter translate wtRad htRad scale "
    "0 0 1 startAngle endAngle arcNeg {arcn} {arc} ifelse setmatrix} bdf",
    "/ovalFill {false arcguts closepath fill} bdf",
    "/ovalClip {false arcguts closepath clip} bdf",
    "/arcPath {false arcguts lineto closepath} bdf",
    "/arcnPath {true arcguts lineto closepath} bdf",
    "/arcFill {arcPath fill} bdf",
    "/arcnFill {arcnPath fill} bdf",
    "/arcStroke {false arcguts stroke} bdf",
    "/arcnStroke {true arcguts stroke} bdf",
    "/arcFillClip {arcPath clip} bdf",
    "/arcnFillClip {arcnPath clip} bdf",
    "/arcStrokeClip {/arcNeg xdf /halfW xdf /endAngle xdf /startAngle xdf /htRad xdf /wtRad xdf /yCenter xdf "
    "/xCenter xdf matrix currentmatrix /arcMatrix xdf newpath "
    "xCenter yCenter translate wtRad halfW add htRad halfW add scale "
    "0 0 1 startAngle endAngle arcNeg {arcn} {arc} ifelse arcMatrix setmatrix "
    "xCenter yCenter translate wtRad halfW sub htRad halfW sub scale "
    "0 0 1 endAngle startAngle arcNeg {arc} {arcn} ifelse arcMatrix setmatrix closepath clip} bdf",
    "/graypatd <aa55aa55aa55aa55> def",
    "/ltgraypatd <8822882288228822> def",
    "/dkgraypatd <77dd77dd77dd77dd> def",
    "/diag44patd <f0e1c3870f1e3c78> def",
    "/diag22patd <cc993366cc993366> def",
    "/diag53patd <F1E3C78F1F3E7CF8> def",
    "/diagX53patd <0912244890214284> def",
    "/selectpatd <3355aacc3355aacc> def",
    "/fillpat {/pat xdf /doBG xdf /bgc xdf /fgc xdf /y2 xdf /x2 xdf /y1 xdf /x1 xdf "
    "x1 x2 gt {x1 x2 /x1 xdf /x2 xdf} if y1 y2 gt {y1 y2 /y1 xdf /y2 xdf} if "
    "gsave x1 .10 add y1 .10 add x2 .10 sub y2 .10 sub rect clip "
    "/x1 x1 x1 cvi 8 mod abs sub def /y1 y1 y1 cvi 8 mod abs sub def "
    "y1 8 y2 {/cy xdf x1 8 x2 {/cx xdf gsave cx cy translate 8 8 scale "
    "fgc aload pop setrgbcolor 8 8 true [8 0 0 8 0 0] pat imagemask "
    "doBG {bgc aload pop setrgbcolor 8 8 false [8 0 0 8 0 0] pat imagemask} if grestore} for} for "
    "grestore} bdf",
    "/tLeft 0 def",
    "/tRight 16 def",
    "/tCenter 32 def",
    "/tOutline 8 def",
    "/tUnderline 4 def",
    "/tStrikeout 1 def",
    "/gUnique 0 def",
    "/gCurFont 0 def",
    "/gFontIsOutline false def",
    "/|/def load def /,/load load | /@/dup , | /b{bind |}bind | /!/pop , |",
    "/bullets{{/bullet}repeat}b",
    "/ANSIEncoding[/grave/acute/circumflex/tilde/macron/breve/dotaccent/dieresis/ring/cedilla/hungarumlaut"
    "/ogonek/caron/dotlessi 18 bullets StandardEncoding 32 95 getinterval aload !",
    "/bullet/Euro/bullet/quotesinglbase/florin/quotedblbase/ellipsis/dagger/daggerdbl/circumflex/perthousand"
    "/Scaron/guilsinglleft/OE/bullet/Zcaron 2 bullets/quoteleft/quoteright/quotedblleft/quotedblright/bullet"
    "/endash/emdash/tilde/trademark/scaron/guilsinglright/oe/bullet/zcaron/Ydieresis",
    "/space/exclamdown/cent/sterling/currency/yen/brokenbar/section/dieresis/copyright/ordfeminine"
    "/guillemotleft/logicalnot/hyphen/registered/macron/degree/plusminus/twosuperior/threesuperior/acute/mu"
    "/paragraph/periodcentered/cedilla/onesuperior/ordmasculine/guillemotright/onequarter/onehalf"
    "/threequarters/questiondown",
    "/Agrave/Aacute/Acircumflex/Atilde/Adieresis/Aring/AE/Ccedilla/Egrave/Eacute/Ecircumflex/Edieresis"
    "/Igrave/Iacute/Icircumflex/Idieresis/Eth/Ntilde/Ograve/Oacute/Ocircumflex/Otilde/Odieresis/multiply"
    "/Oslash/Ugrave/Uacute/Ucircumflex/Udieresis/Yacute/Thorn/germandbls",
    "/agrave/aacute/acircumflex/atilde/adieresis/aring/ae/ccedilla/egrave/eacute/ecircumflex/edieresis"
    "/igrave/iacute/icircumflex/idieresis/eth/ntilde/ograve/oacute/ocircumflex/otilde/odieresis/divide"
    "/oslash/ugrave/uacute/ucircumflex/udieresis/yacute/thorn/ydieresis]|",
    "ANSIEncoding @ 39/quotesingle put 96/grave put",
    "/ReencodeFont {/basename xdf /newname xdf basename findfont dup length dict begin "
    "{1 index /FID ne {def} {pop pop} ifelse} forall /FontName newname def /Encoding ANSIEncoding def "
    "currentdict end newname exch definefont pop} bdf",
    "/CheckFontEncoding {/cfName xdf cfName 100 string cvs (-ISO) search "
    "{exch pop exch pop cvn FontDirectory cfName known not {cfName exch ReencodeFont} {pop} ifelse} {pop} ifelse} bdf",
    "/makeoutlinedict 7 dict def",
    "/MakeOutlineFont {makeoutlinedict begin /uniqueid xdf /strokewidth xdf /newfontname xdf /basefontname xdf "
    "/basefontdict basefontname findfont def /numentries basefontdict maxlength 1 add def "
    "basefontdict /UniqueID known not {/numentries numentries 1 add def} if "
    "/outfontdict numentries dict def "
    "basefontdict {exch dup /FID ne {exch outfontdict 3 1 roll put} {pop pop} ifelse} forall "
    "outfontdict /FontName newfontname put outfontdict /PaintType 2 put "
    "outfontdict /StrokeWidth strokewidth put outfontdict /UniqueID uniqueid put "
    "newfontname outfontdict definefont pop end} bdf",
    "/OutlineFont {/ofSize xdf /ofOutline xdf /ofName xdf ofSize 0 eq {/ofSize 1 def} if "
    "/ofBase ofName 100 string cvs def /ofNew ofBase length ofOutline length add string def "
    "ofNew 0 ofBase putinterval ofNew ofBase length ofOutline putinterval /ofNewName ofNew cvn def "
    "FontDirectory ofNewName known not {/gUnique gUnique 1 add def "
    "ofName ofNewName 1000 ofSize div gUnique 4000000 add MakeOutlineFont} if "
    "/gCurFont ofNewName findfont def /gFontIsOutline true def} bdf",
    "/AssignFont {/afSize xdf /afOutline xdf /afName xdf afName CheckFontEncoding /gFontIsOutline false def "
    "/gCurFont afName findfont def afOutline length 0 gt {afName afOutline afSize OutlineFont} if} bdf",
    "/drawText {/rot xdf /justify xdf /style xdf /doClip xdf /rBottom xdf /rRight xdf /rTop xdf /rLeft xdf "
    "/rotPtV xdf /rotPtH xdf /ascent xdf /totalHt xdf /hsize xdf /wsize xdf /factor xdf /theText xdf gsave "
    "gCurFont [wsize 0 0 wsize neg 0 0] makefont setfont /w theText stringwidth pop def "
    "w 0 gt {gCurFont [factor w div 0 0 wsize neg 0 0] makefont setfont /w theText stringwidth pop def} if "
    "rot 0 ne {rotPtH rotPtV translate rot rotate rotPtH neg rotPtV neg translate} if "
    "doClip 0 gt {rLeft rTop rRight rBottom rect clip} if "
    "/dw justify tRight eq {rRight rLeft sub w sub} {justify tCenter eq {rRight rLeft sub w sub 2 div} {0} ifelse} "
    "ifelse def rLeft dw add rTop ascent add moveto "
    "style tOutline and 0 ne gFontIsOutline not and {theText false charpath stroke} {theText show} ifelse "
    "style tUnderline and 0 ne {newpath rLeft dw add rTop ascent add 1 add moveto w 0 rlineto stroke} if "
    "style tStrikeout and 0 ne {newpath rLeft dw add rTop totalHt 2 div add moveto w 0 rlineto stroke} if "
    "grestore} bdf",
    "2 setmiterlimit 1 setlinejoin",
    "systemdict /languagelevel known",
    " {languagelevel 2 ge {true setstrokeadjust}if }if",
};
}  // namespace

// The order of the table matters. The bdf and xdf shorthands come first because the definitions
// after them run them at once, and the one-character shorthands must precede ANSIEncoding, which
// is built with them. That array is opened in one entry and closed several entries later, so
// nothing may be put between them that leaves other objects on the stack. Procedures that merely
// call each other are looked up when they run, so fillpat finds rect by name at that time. Their
// operands are stored under shared names in the current dictionary, so a procedure can overwrite a
// value another one left there.
void PSWritePrologLines(void) {
  // The operand order of each procedure is a contract with the code that draws. For fillpat it is
  // x1 y1 x2 y2, then psPatternOperands. It swaps reversed corners, clips to the rectangle, and
  // starts its 8 by 8 tiles on a multiple of 8, so that neighbouring fills line up: x1 = 13 starts
  // at 13 - 5 = 8. The foreground is painted through the one bits and, if asked for, the
  // background through the zero bits. The arc procedures scale a unit circle but restore the
  // matrix before stroking, which keeps the line equally wide all round an ellipse.
  for (const char *line : kPrologLines) {
    // The text procedure fits a string in two steps. It sets the font at wsize and takes the width
    // w, then sets it again with a horizontal scale of factor / w, leaving the height alone.
    // PSTextBox passes factor as the wanted width times the size: for a width of 50 at size 10 it
    // is 500, and if the printer's font gives w = 40, the scale becomes 12.5 and the width 40 *
    // 12.5 / 10 = 50. A width of zero skips the second step, which would divide by it. The
    // vertical scale is negated because y grows downwards; otherwise the letters would stand on
    // their heads.
    PSWrite(line);
    // The line end also separates tokens. The entry that closes the encoding ends in "|" and the
    // next begins with ANSIEncoding; run together they would be read as one unknown name. The last
    // entries need it too, as setlinejoin is followed by systemdict. They ask for the language
    // level before using it, since setstrokeadjust exists only from level 2 on.
    PSWrite(kPSLineEnd);
  }
}
