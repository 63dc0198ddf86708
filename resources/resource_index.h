#pragma once

// Where the program's pictures lie among the compiled-in resources, and in which order
// the image lists hold them. Plain data only: the program builds its image lists and
// buttons from these tables. Every path opens with QImage (":/..." resource paths).

namespace res {

// One image of an image list, in list order (the first entry is image 1).
struct ListImage {
    const char* key;   // the image's Key: the tree and the toolbar ask for pictures by it
    const char* tag;   // the image's Tag: the owner-drawn menus match help texts against it
    const char* path;
};

// The main window's Imagelist16: 20 images of 16 x 16.
inline constexpr int kImagelist16Size = 16;
inline constexpr ListImage kImagelist16[] = {
    {"openfolder", "openfolder", ":/imagelist16/openfolder.png"},
    {"closefolder", "closefolder", ":/imagelist16/closefolder.png"},
    {"foldersclosed", "", ":/imagelist16/foldersclosed.png"},
    {"foldersopen", "", ":/imagelist16/foldersopen.png"},
    {"searchclosed", "", ":/imagelist16/searchclosed.png"},
    {"searchopen", "", ":/imagelist16/searchopen.png"},
    {"disc", "", ":/imagelist16/disc.png"},
    {"discs", "", ":/imagelist16/discs.png"},
    {"tracks", "", ":/imagelist16/tracks.png"},
    {"listing", "", ":/imagelist16/listing.png"},
    {"properties", "View properties", ":/imagelist16/properties.png"},
    {"addcd", "Add a new CD-title", ":/imagelist16/addcd.png"},
    {"deletecd", "Delete the CD-title", ":/imagelist16/deletecd.png"},
    {"searchcd", "Search for CD", ":/imagelist16/searchcd.png"},
    {"renamecd", "", ":/imagelist16/renamecd.png"},
    {"readfolder", "Read records from folder", ":/imagelist16/readfolder.png"},
    {"renamefolder", "Rename folder", ":/imagelist16/renamefolder.png"},
    {"addfolder", "Add a new folder", ":/imagelist16/addfolder.png"},
    {"deletefolder", "Delete a folder", ":/imagelist16/deletefolder.png"},
    {"maintenance", "Maintenance", ":/imagelist16/maintenance.png"},
};

// The title list's small icons, ImagelistPlatformIcons16: image n for platform n (1 to 5),
// image 6 for every other platform. No tags.
inline constexpr ListImage kImagelistPlatformIcons16[] = {
    {"platform1", "", ":/platforms16/platform1.png"},  // audio: notes
    {"platform2", "", ":/platforms16/platform2.png"},  // video: a film frame
    {"platform3", "", ":/platforms16/platform3.png"},  // software: a computer screen
    {"platform4", "", ":/platforms16/platform4.png"},  // games: a game pad
    {"platform5", "", ":/platforms16/platform5.png"},  // data: an archive box
    {"other", "", ":/platforms16/other.png"},          // any other platform: a plain disc
};

// The toolbar's ImagelistToolbarIcons24: one 24 x 24 picture per button picture key.
inline constexpr int kToolbarIconSize = 24;
inline constexpr ListImage kImagelistToolbarIcons24[] = {
    {"addcd", "", ":/toolbar24/addcd.png"},
    {"modifycd", "", ":/toolbar24/modifycd.png"},
    {"deletecd", "", ":/toolbar24/deletecd.png"},
    {"structure", "", ":/toolbar24/structure.png"},
    {"search", "", ":/toolbar24/search.png"},
    {"import", "", ":/toolbar24/import.png"},
    {"export", "", ":/toolbar24/export.png"},
    {"help", "", ":/toolbar24/help.png"},
    {"update", "", ":/toolbar24/update.png"},
    {"quit", "", ":/toolbar24/quit.png"},
};

// A skinned button's three state pictures, 16 x 16, opaque: every pixel outside the
// drawing is exactly kPickerMaskColor, which the button turns into its face colour.
struct StatePictures {
    const char* normal;
    const char* hover;
    const char* down;
};

inline constexpr int kPickerPictureSize = 16;
inline constexpr unsigned kPickerMaskColor = 0xFF00FF;  // magenta; the same in RGB and BGR order
inline constexpr StatePictures kPickerAdd{":/picker/add.png", ":/picker/add_hover.png", ":/picker/add_down.png"};
inline constexpr StatePictures kPickerRename{":/picker/rename.png", ":/picker/rename_hover.png",
                                             ":/picker/rename_down.png"};
inline constexpr StatePictures kPickerDelete{":/picker/delete.png", ":/picker/delete_hover.png",
                                             ":/picker/delete_down.png"};

// The title editor's fifteen picker buttons: array name, index (0 add, 1 rename, 2 delete).
struct PickerButton {
    const char* array;
    int index;
    StatePictures pictures;
};

inline constexpr PickerButton kPickerButtons[] = {
    {"cmdPlatform", 0, kPickerAdd},  {"cmdPlatform", 1, kPickerRename},  {"cmdPlatform", 2, kPickerDelete},
    {"cmdVendor", 0, kPickerAdd},    {"cmdVendor", 1, kPickerRename},    {"cmdVendor", 2, kPickerDelete},
    {"cmdType", 0, kPickerAdd},      {"cmdType", 1, kPickerRename},      {"cmdType", 2, kPickerDelete},
    {"cmdSpecific", 0, kPickerAdd},  {"cmdSpecific", 1, kPickerRename},  {"cmdSpecific", 2, kPickerDelete},
    {"cmdMediatype", 0, kPickerAdd}, {"cmdMediatype", 1, kPickerRename}, {"cmdMediatype", 2, kPickerDelete},
};

// The skinned button's skin: five rows of kSkinWidth x kSkinRowHeight, one per edge style
// (0 none, 4 raised inner, 2 sunken outer, 5 raised, 10 sunken), laid out as the button
// reads it: 2-pixel border, right border at x = 80, 19 x 19 face tile at (3, 2).
inline constexpr const char* kButtonSkin = ":/skin/goldbutton.png";
inline constexpr int kSkinWidth = 82;
inline constexpr int kSkinRowHeight = 23;
inline constexpr int kSkinRows = 5;

// The lookup-list window's fifteen image buttons, by control name: 16 x 16 with alpha.
struct NamedPicture {
    const char* name;
    const char* path;
};

inline constexpr int kLookupButtonSize = 16;
inline constexpr NamedPicture kLookupButtons[] = {
    {"picPlatformAdd", ":/lookuplist/add.png"},   {"picPlatformMod", ":/lookuplist/mod.png"},
    {"picPlatformDel", ":/lookuplist/del.png"},   {"picTypeAdd", ":/lookuplist/add.png"},
    {"picTypeMod", ":/lookuplist/mod.png"},       {"picTypeDel", ":/lookuplist/del.png"},
    {"picSpecificAdd", ":/lookuplist/add.png"},   {"picSpecificMod", ":/lookuplist/mod.png"},
    {"picSpecificDel", ":/lookuplist/del.png"},   {"picVendorAdd", ":/lookuplist/add.png"},
    {"picVendorMod", ":/lookuplist/mod.png"},     {"picVendorDel", ":/lookuplist/del.png"},
    {"picMediatypeAdd", ":/lookuplist/add.png"},  {"picMediatypeMod", ":/lookuplist/mod.png"},
    {"picMediatypeDel", ":/lookuplist/del.png"},
};

// Resources read as raw bytes by id and type (the download window's animation: a GIF89a
// of 272 x 60, 31 frames of 7 hundredths each, disposal 2, transparent index 13).
struct RawResource {
    int id;
    const char* type;
    const char* path;
};

inline constexpr RawResource kRawResources[] = {
    {100, "CUSTOM", ":/custom/100.gif"},
};
inline constexpr int kDownloadAnimationWidth = 272;
inline constexpr int kDownloadAnimationHeight = 60;
inline constexpr int kDownloadAnimationFrames = 31;

// The splash window's picture. The artwork fills the top; the light band from
// kSplashLabelTop to the bottom is left plain for the status and address labels.
inline constexpr const char* kSplashPicture = ":/splash/splash.png";
inline constexpr int kSplashWidth = 480;
inline constexpr int kSplashHeight = 300;
inline constexpr int kSplashLabelTop = 197;

// The program's icon at the sizes a desktop asks for.
struct SizedPicture {
    int size;
    const char* path;
};

inline constexpr SizedPicture kProgramIcon[] = {
    {16, ":/app/corvale16.png"},
    {32, ":/app/corvale32.png"},
    {48, ":/app/corvale48.png"},
    {256, ":/app/corvale256.png"},
};

}  // namespace res
