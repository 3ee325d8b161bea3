/*
 * Holds the startup file set as constant tables of string literals, one array of plain file names
 * for each kind of file, and ties them together in a single table of folder, array and length. The
 * arrays are private to this source, so other code reaches a name by walking the group table and
 * then that group's names. Nothing here opens a file or checks that one exists. Names carry no
 * folder, their letter case is mixed, and a name can occur twice, as ice.raw does among the
 * pictures, so a walker must not count on unique entries or on one spelling of case.
 */
#include "render/files/startup_file_set.h"

#include <iterator>

namespace {

// Model files; each is also loaded and the models and textures it uses follow it.
const char* const kStartupModels[] = {
    "sphere.bin", "rectangl.bin", "rwy0.bin", "rwy1.bin", "rwy1b.bin", "rwy2.bin", "rwy3.bin",
    "rwy4.bin", "rwy5.bin", "rwy6.bin", "rwy7.bin", "rwy8.bin", "rwy9.bin", "rwycent.bin",
    "rwyleft.bin", "rwyright.bin", "vor.bin", "t100.bin", "t200.bin", "t300.bin", "t400.bin",
    "t500.bin", "t750.bin", "t1000.bin", "t1500.bin", "t2000.bin", "tg100.bin", "tg200.bin",
    "tg300.bin", "tg400.bin", "tg500.bin", "tg750.bin", "tg1000.bin", "tg1500.bin", "tg2000.bin",
    "tp100.bin", "tp200.bin", "tp300.bin", "tp400.bin", "tp500.bin", "tp750.bin", "tp1000.bin",
    "tp1500.bin", "tp2000.bin", "tb30.bin", "tb60.bin", "wind00h.bin", "wind01h.bin", "wind02h.bin",
    "wind03h.bin", "wind04h.bin",
};

// Pictures, fonts, cursors, textures and bitmaps.
const char* const kStartupPictures[] = {
    "title200.raw", "title400.raw", "title480.raw", "vrklogo.raw", "shadow.raw", "fnt1_200.raw",
    "fnt1_400.raw", "fnt1_480.raw", "fnt2_200.raw", "fnt2_400.raw", "fnt2_480.raw", "fnto_200.raw",
    "fnto_400.raw", "fnto_480.raw", "fnte_pfd.raw", "ftdos12.raw", "ftdos12.fnt", "ftmono12.raw",
    "ftmno14b.raw", "ftnorm14.raw", "ftnorm28.raw", "ftdigi9b.raw", "ftdigi9d.raw", "ftdigi9.raw",
    "ftmicro5.raw", "ftdigi13.raw", "fttiny7.raw", "fttiny7w.raw", "fttiny7w.fnt", "ftsmal10.raw",
    "ftasci10.raw", "ftascm10.raw", "ftthin24.raw", "ready480.raw", "runcmnt.raw", "grnlite.raw",
    "redlite.raw", "whtlite.raw", "ylwlite.raw", "blulite.raw", "ylwmark.raw", "vor.raw",
    "tilegrn.raw", "cloudenv.raw", "dnoise.raw", "digittxt.raw", "white.raw", "infofreq.pbm",
    "infoapt.pbm", "inforwy.pbm", "infonav.pbm", "irend.pbg", "irstart.pbg", "irplay.pbg",
    "irpause.pbg", "irrevers.pbg", "irback.pbm", "irspeed.pbg", "smokeb.raw", "smokec.raw",
    "smokec.opa", "mparrow.pbm", "mpcross.pbm", "mpfinger.pbm", "mpflipdn.pbm", "mpflipup.pbm",
    "mpfliplt.pbm", "mpfliprt.pbm", "mphand.pbm", "mpmove.pbm", "mprange.pbm", "mpsizeh.pbm",
    "mpsizev.pbm", "mpsizehv.pbm", "mpslide.pbm", "mpslide2.pbm", "mptright.pbm", "mptleft.pbm",
    "water.raw", "ice.raw", "dessert.raw", "forest.raw", "ice.raw", "mountain.raw", "farm.raw",
    "axisback.pbm", "axisfore.pbm", "axisac.pbg", "axisalt.pbg", "axistrim.pbg", "axiswing.pbg",
    "axisor1.pbm", "axisor2.pbm", "axiswh1.pbm", "axiswh2.pbm", "t100.raw", "t200.raw", "t300.raw",
    "t400.raw", "t500.raw", "t750.raw", "t1000.raw", "t1500.raw", "t2000.raw", "tp100.raw",
    "tp200.raw", "tp300.raw", "tp400.raw", "tp500.raw", "tp750.raw", "tp1000.raw", "tp1500.raw",
    "tp2000.raw", "tg100.raw", "tg200.raw", "tg300.raw", "tg400.raw", "tg500.raw", "tg750.raw",
    "tg1000.raw", "tg1500.raw", "tg2000.raw", "tb30.raw", "tb60.raw", "VT_CLOSE.PBG", "VT_AP.PBG",
    "VT_VOR.PBG", "VT_NDB.PBG", "VT_GRFX.PBG", "VT_LABEL.PBG", "VT_COMP.PBG", "VT_CRSR.PBG",
    "VT_OPTN.PBG", "VT_ZIN.PBG", "VT_ZOUT.PBG", "VT_MAX.PBG", "VT_REST.PBG", "VT_OPEN.PBG",
    "VT_LEFT.PBM", "VG_LARGE.RAW", "VG_SMALL.RAW", "taxicmnt.raw", "popmenu.pbm", "numbers.pbg",
    "runturf.raw", "runasph.raw", "rundirt.raw", "runsand.raw", "windsck.raw", "flutter.raw",
    "overcast.raw", "nite01.raw", "nite02.raw", "nite03.raw", "nite04.raw", "nite05.raw",
    "nite06.raw", "nite07.raw", "nite08.raw", "nite09.raw", "nite10.raw", "nite11.raw",
    "nite12.raw", "nite13.raw", "nite14.raw", "nite15.raw", "nite16.raw", "nite17.raw",
    "nite18.raw", "nite19.raw", "nite20.raw", "nite21.raw", "nite22.raw", "nite23.raw",
    "nite24.raw", "nite25.raw", "nite26.raw", "nite27.raw", "nite28.raw", "nite29.raw",
    "nite30.raw", "nite31.raw", "nite32.raw", "redspark.raw", "eyearrow.pbg", "sphere.raw",
    "nitelite.raw", "mapicon.pbg", "mapiconx.pbg", "mapsmall.pbg", "mapsmalx.pbg", "pfdfont.raw",
};

// Palettes.
const char* const kStartupPalettes[] = {
    "vga.act", "standard.act", "title200.act", "title400.act", "title480.act", "vrklogo.act",
    "palbase.act", "fnt1_200.act", "fnt1_400.act", "fnt1_480.act", "fnt2_200.act", "fnt2_400.act",
    "fnt2_480.act", "fnto_200.act", "fnto_400.act", "fnto_480.act", "fnte_pfd.act", "ftdos12.act",
    "ftmono12.act", "ftmno14b.act", "ftnorm14.act", "ftnorm28.act", "ftdigi9b.act", "ftdigi9d.act",
    "ftdigi9.act", "ftmicro5.act", "ftdigi13.act", "fttiny7.act", "fttiny7w.act", "ftsmal10.act",
    "ftasci10.act", "ftascm10.act", "ftthin24.act", "ready480.act", "runcmnt.act", "grnlite.act",
    "redlite.act", "whtlite.act", "ylwlite.act", "blulite.act", "ylwmark.act", "vor.act",
    "tilegrn.act", "cloudenv.act", "dnoise.act", "white.act", "infofreq.act", "infoapt.act",
    "inforwy.act", "infonav.act", "irend.act", "irstart.act", "irplay.act", "irpause.act",
    "irrevers.act", "irback.act", "irspeed.act", "smokeb.act", "smokec.act", "mparrow.act",
    "mpcross.act", "mpfinger.act", "mpflipdn.act", "mpflipup.act", "mpfliplt.act", "mpfliprt.act",
    "mphand.act", "mpmove.act", "mprange.act", "mpsizeh.act", "mpsizev.act", "mpsizehv.act",
    "mpslide.act", "mpslide2.act", "mptright.act", "mptleft.act", "water.act", "ice.act",
    "dessert.act", "forest.act", "ice.act", "mountain.act", "farm.act", "axisback.act",
    "axisfore.act", "axisac.act", "axisalt.act", "axistrim.act", "axiswing.act", "axisor1.act",
    "axisor2.act", "axiswh1.act", "axiswh2.act", "t100.act", "t200.act", "t300.act", "t400.act",
    "t500.act", "t750.act", "t1000.act", "t1500.act", "t2000.act", "tp100.act", "tp200.act",
    "tp300.act", "tp400.act", "tp500.act", "tp750.act", "tp1000.act", "tp1500.act", "tp2000.act",
    "tg100.act", "tg200.act", "tg300.act", "tg400.act", "tg500.act", "tg750.act", "tg1000.act",
    "tg1500.act", "tg2000.act", "tb30.act", "tb60.act", "VT_CLOSE.ACT", "VT_AP.ACT", "VT_VOR.ACT",
    "VT_NDB.ACT", "VT_GRFX.ACT", "VT_LABEL.ACT", "VT_COMP.ACT", "VT_CRSR.ACT", "VT_OPTN.ACT",
    "VT_ZIN.ACT", "VT_ZOUT.ACT", "VT_MAX.ACT", "VT_REST.ACT", "VT_OPEN.ACT", "VT_LEFT.ACT",
    "taxicmnt.act", "popmenu.act", "numbers.act", "runturf.act", "runasph.act", "rundirt.act",
    "runsand.act", "windsck.act", "shadow.act", "nite01.act", "nite02.act", "nite03.act",
    "nite04.act", "nite05.act", "nite06.act", "nite07.act", "nite08.act", "nite09.act",
    "nite10.act", "nite11.act", "nite12.act", "nite13.act", "nite14.act", "nite15.act",
    "nite16.act", "nite17.act", "nite18.act", "nite19.act", "nite20.act", "nite21.act",
    "nite22.act", "nite23.act", "nite24.act", "nite25.act", "nite26.act", "nite27.act",
    "nite28.act", "nite29.act", "nite30.act", "nite31.act", "nite32.act", "redspark.act",
    "eyearrow.act", "nitelite.act", "mapicon.act", "mapiconx.act", "mapsmall.act", "mapsmalx.act",
};

// Light tables, colour maps and the fog table.
const char* const kStartupFog[] = {
    "vga.lte", "vga.map", "palbase.lte", "palbase.map", "palbase.fog",
};

// The start-up font.
const char* const kStartupFont[] = {
    "font.bin", "font.ndx",
};

// Sounds and spoken letters and digits.
const char* const kStartupSounds[] = {
    "water.wav", "waves.wav", "crash.wav", "alpha.wav", "bravo.wav", "charlie.wav", "delta.wav",
    "echo.wav", "foxtrot.wav", "golf.wav", "hotel.wav", "india.wav", "juliett.wav", "kilo.wav",
    "lima.wav", "mike.wav", "november.wav", "oscar.wav", "papa.wav", "quebec.wav", "romeo.wav",
    "sierra.wav", "tango.wav", "uniform.wav", "victor.wav", "whiskey.wav", "x-ray.wav",
    "yankee.wav", "zulu.wav", "one.wav", "two.wav", "three.wav", "four.wav", "five.wav", "six.wav",
    "seven.wav", "eight.wav", "nine.wav", "zero.wav", "i-hvy-rn.wav", "i-hvy-rn.klp",
    "i-hvy-rn.vol", "i-med-rn.wav", "i-med-rn.klp", "i-med-rn.vol", "i-lit-rn.wav", "i-lit-rn.klp",
    "i-lit-rn.vol", "e-hvy-rn.wav", "e-hvy-rn.klp", "e-hvy-rn.vol", "e-med-rn.wav", "e-med-rn.klp",
    "e-med-rn.vol", "e-lit-rn.wav", "e-lit-rn.klp", "e-lit-rn.vol",
};

// Data and cursor files.
const char* const kStartupData[] = {
    "visfk5.txt", "magvar.dat", "mparrow.csr", "mpcross.csr", "mpfinger.csr", "mpflipdn.csr",
    "mpflipup.csr", "mpfliplt.csr", "mpfliprt.csr", "mphand.csr", "mpmove.csr", "mprange.csr",
    "mpsizeh.csr", "mpsizev.csr", "mpsizehv.csr", "mpslide.csr", "mpslide2.csr", "mptright.csr",
    "mptleft.csr",
};

}  // namespace

// The extern declaration in the included header gives this const table external linkage; without
// it the table would be local to this source and users would fail to link. Each count comes from
// std::size, so a name added to an array is picked up by itself: kStartupFog has five names and
// its row gets 5. The bound is fixed at 7, so an eighth row does not compile until
// kStartupFileGroups grows, while a removed row would leave a last group with null pointers and
// count 0. Two rows share "art", so a folder does not identify one group. Row order is the list
// order.
const SStartupFileGroup gStartupFileSet[kStartupFileGroups] = {
    {"models", kStartupModels, std::size(kStartupModels)},
    {"art", kStartupPictures, std::size(kStartupPictures)},
    {"art", kStartupPalettes, std::size(kStartupPalettes)},
    {"fog", kStartupFog, std::size(kStartupFog)},
    {"startup", kStartupFont, std::size(kStartupFont)},
    {"sound", kStartupSounds, std::size(kStartupSounds)},
    {"data", kStartupData, std::size(kStartupData)},
};
