#pragma once

/// Every picture of the product. The comment after an id names its drawing: a glyph of the bootstrap-icons package,
/// or our logo. The build reads these lines to embed the drawings, so a new icon is one new line.
namespace icon {

constexpr int none = -1;

// The product's logo. One drawing serves at every size.
constexpr int logo = 101;           // logo
constexpr int smallLogo = 102;      // logo
constexpr int captionLogo = 103;    // logo
constexpr int captionLogo125 = 104; // logo
constexpr int captionLogo150 = 105; // logo
constexpr int captionLogo175 = 106; // logo
constexpr int captionLogo200 = 107; // logo

// Navigation
constexpr int back = 309;         // arrow-left-circle
constexpr int refresh = 392;      // arrow-clockwise
constexpr int previousPage = 356; // chevron-left
constexpr int nextPage = 357;     // chevron-right

// Message boxes and states
constexpr int error = 311;        // x-circle
constexpr int success = 312;      // check-circle
constexpr int attention = 313;    // exclamation-circle
constexpr int connected = 316;    // hdd-network-fill
constexpr int disconnected = 317; // plug
constexpr int notDefined = 374;   // dash-circle
constexpr int defined = 375;      // check-circle-fill

// The caption and the status bar
constexpr int statusHelp = 306;    // question-circle
constexpr int statusOptions = 308; // gear
constexpr int statusTools = 354;   // wrench
constexpr int outbox = 363;        // mailbox
constexpr int lock = 359;          // lock
constexpr int userProfile = 360;   // person-circle
constexpr int search = 365;        // search
constexpr int stopSearch = 366;    // x-lg
constexpr int signOut = 367;       // box-arrow-right
constexpr int whatsNew = 443;      // stars

// Tiles and page headers: the application
constexpr int server = 315;             // hdd-network
constexpr int firstAdministrator = 319; // person-gear
constexpr int help = 396;               // question-circle
constexpr int onlineHelp = 307;         // globe2
constexpr int about = 314;              // info-circle
constexpr int options = 399;            // sliders
constexpr int tools = 397;              // tools
constexpr int exportData = 402;         // database-up
constexpr int searchResults = 446;      // search
constexpr int admin = 328;              // shield-lock
constexpr int users = 318;              // person-lock
constexpr int updates = 330;            // cloud-arrow-down

// Tiles and page headers: the school
constexpr int school = 329;              // bank
constexpr int terms = 325;               // calendar3
constexpr int streams = 340;             // diagram-3
constexpr int programmes = 341;          // collection
constexpr int gradingSchemes = 339;      // award
constexpr int courses = 321;             // book
constexpr int students = 322;            // mortarboard
constexpr int instructors = 323;         // person-video3
constexpr int instructorProfiles = 381;  // person-vcard
constexpr int instructorLog = 382;       // journal-text
constexpr int schemeOfWork = 437;        // calendar-week
constexpr int classes = 324;             // people
constexpr int manageClasses = 384;       // easel2
constexpr int classRegister = 444;       // clipboard-check
constexpr int registerOverview = 440;    // clipboard-data
constexpr int marks = 326;               // check2-square
constexpr int manageMarks = 342;         // pencil-square
constexpr int markJournal = 391;         // journal-check
constexpr int markJournalProgress = 401; // graph-up-arrow
constexpr int fees = 372;                // cash-coin
constexpr int streamFees = 371;          // cash-stack
constexpr int newsletters = 355;         // newspaper
constexpr int analytics = 378;           // pie-chart
constexpr int reports = 327;             // file-earmark-bar-graph
constexpr int termReports = 344;         // file-earmark-text
constexpr int streamingReport = 441;     // signpost-split
constexpr int classScheduleReport = 442; // table
constexpr int barChart = 394;            // bar-chart-line
constexpr int printPreview = 395;        // printer

// Buttons on reports and receipts
constexpr int print = 345;          // printer
constexpr int preview = 346;        // eye
constexpr int exportWorkbook = 347; // file-earmark-spreadsheet
constexpr int exportPdf = 348;      // file-earmark-pdf
constexpr int viewChart = 349;      // bar-chart
constexpr int email = 351;          // envelope

// Other buttons
constexpr int cloneScheme = 362;     // files
constexpr int moveToAbsent = 387;    // arrow-right-circle
constexpr int moveToPresent = 388;   // arrow-left-circle
constexpr int viewAnalytics = 445;   // graph-up
constexpr int archiveCourse = 447;   // archive
constexpr int unarchiveCourse = 448; // box-arrow-up

// The small actions beside a list
constexpr int add = 501;       // plus-lg
constexpr int edit = 502;      // pencil
constexpr int upgrade = 503;   // arrow-up-circle
constexpr int inspect = 504;   // graph-up
constexpr int archive = 505;   // archive
constexpr int unarchive = 506; // box-arrow-up
constexpr int download = 507;  // download
constexpr int upload = 508;    // upload
constexpr int remove = 509;    // trash3

// The toolbar of an editable rich text
constexpr int bold = 403;         // type-bold
constexpr int italic = 404;       // type-italic
constexpr int underline = 405;    // type-underline
constexpr int bullets = 406;      // list-ul
constexpr int numbering = 407;    // list-ol
constexpr int alignLeft = 408;    // text-left
constexpr int alignCentre = 409;  // text-center
constexpr int alignRight = 410;   // text-right
constexpr int alignJustify = 411; // justify

// Context menus
constexpr int menuView = 334;      // eye
constexpr int menuEdit = 335;      // pencil
constexpr int menuDelete = 336;    // trash3
constexpr int menuAdd = 337;       // plus-lg
constexpr int menuPrint = 350;     // printer
constexpr int menuEmail = 353;     // envelope
constexpr int menuTransfer = 361;  // arrow-right-square
constexpr int menuDiscount = 376;  // percent
constexpr int menuPay = 377;       // cash
constexpr int menuPdf = 380;       // file-earmark-pdf
constexpr int menuPresent = 385;   // person-check
constexpr int menuAbsent = 386;    // person-x
constexpr int menuArchive = 449;   // archive
constexpr int menuUnarchive = 450; // box-arrow-up

// In place of a picture that is not stored
constexpr int photoPlaceholder = 451; // person-square
constexpr int logoPlaceholder = 452;  // bank

} // namespace icon
