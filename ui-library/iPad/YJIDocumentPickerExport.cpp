// The picker's export side: the export menu of one selected document, the formats it can leave
// in, the export itself as a file wrapper, whether another application opens a type, and the
// icons and labels of types. What an application adds (formats, data, icons) comes from its
// delegate; without it the document leaves as its own file.
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/TQSFileInfo.h"
#include "file-store/TQSFileManager.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/TQNull.h"
#include "foundation/FileTypes/TQUTI.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/MobileCoreServices/UTType.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIDocumentInteractionController.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIPrintInteractionController.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/iPad/Sync/YJISyncMenuController.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-toolkit/Alerts/YJIActionSheet.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_LOAD_TIME_REGISTRATION_BEGIN
// The toolbar, the export menu and the export screens send these by name.
[[maybe_unused]] static const bool pickerExportRegistered =
    registerMethod<&YJIDocumentPicker::export_>(YJIDocumentPicker::classObject(), "export:") &&
    registerMethod<&YJIDocumentPicker::exportDocument>(YJIDocumentPicker::classObject(), "exportDocument:") &&
    registerMethod<&YJIDocumentPicker::availableExportTypesForFileItem_withSyncType_exportOptionsType>(
        YJIDocumentPicker::classObject(), "availableExportTypesForFileItem:withSyncType:exportOptionsType:") &&
    registerMethod<&YJIDocumentPicker::availableImageExportTypesForFileItem>(YJIDocumentPicker::classObject(),
                                                                             "availableImageExportTypesForFileItem:") &&
    registerMethod<&YJIDocumentPicker::exportFileWrapperOfType_forFileItem_withCompletionHandler>(
        YJIDocumentPicker::classObject(), "exportFileWrapperOfType:forFileItem:withCompletionHandler:") &&
    registerMethod<&YJIDocumentPicker::iconForUTI>(YJIDocumentPicker::classObject(), "iconForUTI:") &&
    registerMethod<&YJIDocumentPicker::exportIconForUTI>(YJIDocumentPicker::classObject(), "exportIconForUTI:") &&
    registerMethod<&YJIDocumentPicker::exportLabelForUTI>(YJIDocumentPicker::classObject(), "exportLabelForUTI:") &&
    registerMethod<&YJIDocumentPicker::printTitle>(YJIDocumentPicker::classObject(), "printTitle") &&
    registerMethod<&YJIDocumentPicker::singleSelectedFileItem>(YJIDocumentPicker::classObject(), "singleSelectedFileItem");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The sync type of the picker's own menu, which names no server, and the export options kind of
// sending to another application.
constexpr NSUInteger pickerMenuSyncType = 4;
constexpr NSUInteger openInExportOptionsType = 3;

// Sizes in points. declaredIcon() also looks for the number as digits in icon file names, so 128
// finds a name that holds "128".
constexpr CGFloat smallIconSize = 32;
constexpr CGFloat exportIconSize = 128;

Ref<NSCache> namedCache(NSString* name) {
    Ref<NSCache> cache = make<NSCache>();
    cache->setName(name);
    return cache;
}

// The small and the export icons have separate caches because the key is the type alone: one
// shared cache would hand a 32-point icon to a caller that wants 128. Each is made on first use
// and then shared by all pickers.
NSCache* iconCache() {
    static const Ref<NSCache> cache = namedCache(NS("YJIDocumentPicker iconForUTI:"));
    return cache.get();
}

NSCache* exportIconCache() {
    static const Ref<NSCache> cache = namedCache(NS("YJIDocumentPicker exportIconForUTI:"));
    return cache.get();
}

// Calls the handler object ("callWithFileWrapper:error:") once.
void answerExport(NSObject* handler, NSFileWrapper* wrapper, NSError* error) {
    // A null handler, or one without the method, is passed over silently. A wrapper and an error
    // that are both null tell the handler that nothing was exported and no reason is known.
    if (handler && respondsToSelector(handler, "callWithFileWrapper:error:"))
        sendMessage<void>(handler, "callWithFileWrapper:error:", static_cast<NSObject*>(wrapper),
                          static_cast<NSObject*>(error));
}

// The document's own file, read whole under file coordination so that a save under way finishes
// first: an export never mixes the old contents with the new.
void exportOwnFile(Ref<NSURL> url, Ref<NSObject> handler) {
    // Waiting for a writer and reading a large document can take long, so both happen in the
    // background, and the handler is answered on that queue too. The block copies both references,
    // which keeps the URL and the handler alive until it has run.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [url, handler] {
        Ref<NSFileWrapper> wrapper;
        Ref<NSError> error;
        auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
        // The accessor runs before this call returns, which is why it may fill the locals by
        // reference. It reads the URL it is given, since coordination may have moved the file. If
        // coordination fails, the accessor is not run, the wrapper stays null and the error says
        // why.
        coordinator->coordinateReadingItemAtURL_options_error_byAccessor(
            url.get(), 0, &error, [&](NSURL* readURL) { wrapper = NSFileWrapper::initWithURL_options_error(readURL, 0, &error); });
        answerExport(handler.get(), wrapper.get(), wrapper ? nullptr : error.get());
    });
}

bool conformsTo(NSString* type, NSString* other) { return type && UTTypeConformsTo(type, other); }

// The icon file of the type's declaration in the application's information whose name holds
// the size, when one loads.
Ref<UIImage> declaredIcon(NSString* type, CGFloat size) {
    NSDictionary* info = NSBundle::mainBundle()->infoDictionary();
    Ref<NSString> sizeText = NSString::stringWithFormat(NS("%ld"), static_cast<long>(size));
    // Exported declarations are searched before imported ones. The first declaration that names
    // the type settles the answer: when none of its icon files fits, the search ends with null and
    // the caller turns to its other sources.
    for (NSString* key : {kUTExportedTypeDeclarationsKey, kUTImportedTypeDeclarationsKey}) {
        auto* declarations = info ? cast<NSArray>(info->objectForKey(key)) : nullptr;
        for (NSUInteger index = 0; declarations && index < declarations->count(); ++index) {
            auto* declaration = cast<NSDictionary>(declarations->objectAtIndex(index));
            auto* identifier = declaration ? cast<NSString>(declaration->objectForKey(kUTTypeIdentifierKey)) : nullptr;
            if (!identifier || identifier->caseInsensitiveCompare(type) != NSOrderedSame)
                continue;
            auto* files = cast<NSArray>(declaration->objectForKey(NS("UTTypeIconFiles")));
            for (NSUInteger file = 0; files && file < files->count(); ++file) {
                auto* name = cast<NSString>(files->objectAtIndex(file));
                if (!name || name->rangeOfString(NS("@2x")).location != NSNotFound || name->rangeOfString(sizeText.get()).location == NSNotFound)
                    continue;
                if (Ref<UIImage> image = UIImage::imageNamed(name))
                    return image;
            }
            return nullptr;
        }
    }
    return nullptr;
}

// The icon the system draws for the type, at the size and the screen's scale when it has one.
Ref<UIImage> systemIcon(NSString* type, CGFloat size) {
    // No file is needed, as the controller can supply icons from a type or a file name alone. The
    // type is tried first, then an invented name with the type's extension, such as
    // "Untitled.pdf", and at last a bare "Untitled" with no type, which asks for a plain document
    // icon.
    Ref<UIDocumentInteractionController> controller = UIDocumentInteractionController::interactionControllerWithURL(nullptr);
    controller->setUTI(type);
    Ref<NSArray> icons = controller->icons();
    if (icons->count() == 0) {
        Ref<NSString> extension = UTTypeCopyPreferredTagWithClass(type, kUTTagClassFilenameExtension);
        controller->setName(extension ? NSString::stringWithFormat(NS("Untitled.%@"), extension.get()).get() : NS("Untitled"));
        icons = controller->icons();
    }
    if (icons->count() == 0) {
        controller->setUTI(nullptr);
        controller->setName(NS("Untitled"));
        icons = controller->icons();
    }
    CGFloat scale = UIScreen::mainScreen()->scale();
    // An icon must match both size and scale to be taken here. Otherwise the last one is used, the
    // largest in the order UIKit lists them, and _iconForUTI_size_cache() scales it. The bundled
    // image serves only when UIKit gives no icons at all.
    for (NSObject* object : *icons) {
        auto* icon = cast<UIImage>(object);
        if (icon && icon->size().width == size && icon->size().height == size && icon->scale() == scale)
            return icon;
    }
    if (icons->count() > 0)
        return cast<UIImage>(icons->lastObject());
    return UIImage::imageNamed(NS("YJIDocument.png"));
}

}  // namespace

// Formats

Ref<NSArray> YJIDocumentPicker::availableExportTypesForFileItem_withSyncType_exportOptionsType(
    TQSDocumentStoreFileItem* item, NSUInteger syncType, NSUInteger exportOptionsType) {
    // The delegate's list replaces the default wholly, also for sending to another application,
    // where it is not run through the open-in check below. An answer that is not an array becomes
    // an empty one, so callers can count and walk the result without a null check.
    if (delegateAnswers("documentPicker:availableExportTypesForFileItem:withSyncType:exportOptionsType:")) {
        id types = sendMessage<id>(_delegate, "documentPicker:availableExportTypesForFileItem:withSyncType:exportOptionsType:",
                                   this, static_cast<NSObject*>(item), NSInteger(syncType), NSInteger(exportOptionsType));
        auto* list = cast<NSArray>(types.get());
        return list ? Ref<NSArray>(list) : NSArray::array();
    }
    Ref<NSMutableArray> types = NSMutableArray::array();
    // NSNull stands for the document's own file. With a delegate that supplies PDF but not PNG,
    // the list is NSNull, PDF.
    types->addObject(NSNull::null());
    if (delegateAnswers("documentPicker:PDFDataForFileItem:error:"))
        types->addObject(kUTTypePDF);
    if (delegateAnswers("documentPicker:PNGDataForFileItem:error:"))
        types->addObject(kUTTypePNG);
    if (exportOptionsType != openInExportOptionsType)
        return types;
    // Sending to another application keeps only the formats that something can open. The own file
    // is tested by the item's real type but stays in the list as NSNull, at the front. If only PDF
    // passes out of NSNull, PDF and PNG, the result is PDF alone; if nothing passes, it is empty.
    Ref<NSMutableArray> openable = NSMutableArray::array();
    for (NSObject* type : *types) {
        if (isNull(type)) {
            Ref<NSString> ownType = item ? item->fileType() : nullptr;
            if (ownType && _canUseOpenInWithExportType(ownType.get()))
                openable->insertObject_atIndex(type, 0);
        } else if (_canUseOpenInWithExportType(cast<NSString>(type))) {
            openable->addObject(type);
        }
    }
    return openable;
}

Ref<NSArray> YJIDocumentPicker::availableImageExportTypesForFileItem(TQSDocumentStoreFileItem* item) {
    Ref<NSMutableArray> images = NSMutableArray::array();
    // Options kind 0 is not the one for sending to another application, so the default list comes
    // back without the open-in check and its menu. The NSNull entry is passed over below, whatever
    // the type of the document's own file.
    Ref<NSArray> types = availableExportTypesForFileItem_withSyncType_exportOptionsType(item, pickerMenuSyncType, 0);
    for (NSObject* type : *types)
        if (!isNull(type) && conformsTo(cast<NSString>(type), kUTTypeImage))
            images->addObject(type);
    return images;
}

Ref<NSData> YJIDocumentPicker::_delegateDataForFileItem(SEL selector, TQSDocumentStoreFileItem* item, Ref<NSError>* outError) {
    // The delegate reports its error through outError, so the pointer has to stay valid during the
    // call. A result that is not an NSData comes back as null, which the export treats as failure.
    id data = sendMessage<id>(_delegate, selector, this, static_cast<NSObject*>(item), static_cast<const void*>(outError));
    return cast<NSData>(data.get());
}

void YJIDocumentPicker::exportFileWrapperOfType_forFileItem_withCompletionHandler(NSObject* type, TQSDocumentStoreFileItem* item,
                                                                                  NSObject* handler) {
    // A delegate that implements this takes over the whole export, including the duty to call the
    // handler.
    if (delegateAnswers("documentPicker:exportFileWrapperOfType:forFileItem:withCompletionHandler:")) {
        sendMessage<void>(_delegate, "documentPicker:exportFileWrapperOfType:forFileItem:withCompletionHandler:", this, type,
                          static_cast<NSObject*>(item), handler);
        return;
    }
    // Null and NSNull both ask for the document's own file. With a URL this path answers later, on
    // a background queue, whereas the PDF and PNG paths below answer before the method returns; a
    // handler must cope with both.
    if (!type || isNull(type)) {
        Ref<NSURL> url = item ? item->fileURL() : nullptr;
        if (!url) {
            answerExport(handler, nullptr, nullptr);
            return;
        }
        exportOwnFile(url, handler);
        return;
    }
    auto* identifier = cast<NSString>(type);
    SEL selector;
    NSString* extension;
    // The branch taken decides both the delegate method and the file extension, so the two cannot
    // disagree. A type that is neither PDF nor PNG, or whose data the delegate does not supply, is
    // answered with neither wrapper nor error.
    if (conformsTo(identifier, kUTTypePDF) && delegateAnswers("documentPicker:PDFDataForFileItem:error:")) {
        selector = "documentPicker:PDFDataForFileItem:error:";
        extension = NS("pdf");
    } else if (conformsTo(identifier, kUTTypePNG) && delegateAnswers("documentPicker:PNGDataForFileItem:error:")) {
        selector = "documentPicker:PNGDataForFileItem:error:";
        extension = NS("png");
    } else {
        answerExport(handler, nullptr, nullptr);
        return;
    }
    Ref<NSError> error;
    Ref<NSData> data = _delegateDataForFileItem(selector, item, &error);
    if (!data) {
        answerExport(handler, nullptr, error.get());
        return;
    }
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initRegularFileWithContents(data.get());
    wrapper->setPreferredFilename(NSString::stringWithFormat(NS("%@.%@"), item->name().get(), extension).get());
    answerExport(handler, wrapper.get(), nullptr);
}

// Labels and icons

Ref<NSString> YJIDocumentPicker::exportLabelForUTI(NSString* type) {
    // The delegate's answer is final here, even when it is null, unlike in iconForUTI(), where a
    // null icon falls through to the picker's own.
    if (delegateAnswers("documentPicker:labelForUTI:"))
        return cast<NSString>(sendMessage<id>(_delegate, "documentPicker:labelForUTI:", this, type).get());
    if (conformsTo(type, kUTTypePDF))
        return NS("PDF");
    if (conformsTo(type, kUTTypePNG))
        return NS("PNG");
    return nullptr;
}

Ref<NSString> YJIDocumentPicker::printTitle() {
    // The delegate gets a null file item and has to answer without one.
    if (delegateAnswers("documentPicker:printButtonTitleForFileItem:"))
        return cast<NSString>(
            sendMessage<id>(_delegate, "documentPicker:printButtonTitleForFileItem:", this, static_cast<NSObject*>(nullptr)).get());
    return YJILocalizedString(NS("Print"));
}

Ref<UIImage> YJIDocumentPicker::iconForUTI(NSString* type) {
    if (delegateAnswers("documentPicker:iconForUTI:"))
        if (Ref<UIImage> icon = cast<UIImage>(sendMessage<id>(_delegate, "documentPicker:iconForUTI:", this, type).get()))
            return icon;
    return _iconForUTI_size_cache(type, smallIconSize, iconCache());
}

Ref<UIImage> YJIDocumentPicker::exportIconForUTI(NSString* type) {
    if (delegateAnswers("documentPicker:exportIconForUTI:"))
        if (Ref<UIImage> icon = cast<UIImage>(sendMessage<id>(_delegate, "documentPicker:exportIconForUTI:", this, type).get()))
            return icon;
    return _iconForUTI_size_cache(type, exportIconSize, exportIconCache());
}

// Sources are tried from the most to the least specific: the type's declared icon, the picker's
// own PDF or PNG image, then the system's icon. Only a scaled image goes into the cache; one that
// already has the right width is looked up again on each call. The cache passed in must serve this
// size alone, as its key is just the type.
Ref<UIImage> YJIDocumentPicker::_iconForUTI_size_cache(NSString* type, CGFloat size, NSCache* cache) {
    if (!type)
        return nullptr;
    Ref<UIImage> image = declaredIcon(type, size);
    if (!image && conformsTo(type, kUTTypePDF))
        image = UIImage::imageNamed(NS("YJIPDF.png"));
    else if (!image && conformsTo(type, kUTTypePNG))
        image = UIImage::imageNamed(NS("YJIPNG.png"));
    if (!image)
        image = systemIcon(type, size);
    if (!image || image->size().width == size)
        return image;
    if (auto* cached = cast<UIImage>(cache->objectForKey(type).get()))
        return cached;
    // The false keeps the background transparent, and the screen's scale gives a 128-point icon
    // 256 pixels a side at scale 2. The image has to be taken before the context ends, and the end
    // call must be reached to restore the previous context.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(size, size), false, UIScreen::mainScreen()->scale());
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextClearRect(context, CGRectMake(0, 0, size, size));
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    image->drawInRect(CGRectMake(0, 0, size, size));
    Ref<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (drawn)
        cache->setObject_forKey(drawn.get(), type);
    return drawn;
}

// Other applications

bool YJIDocumentPicker::_canUseOpenInWithExportType(NSString* type) {
    // The answer is found by trial: an empty item of the type is put in the temporary directory
    // and an open-in menu is presented for it, which succeeds only if some application takes the
    // type. The menu is dismissed at once. As this presents user interface, it must run on the
    // main thread.
    if (!type)
        return false;
    if (!_openInMapCache)
        _openInMapCache = NSMutableDictionary::dictionary();
    // Probing may write a file and shows a menu, so each type's result is kept. The error returns
    // below leave no entry, and the next call for that type tries again.
    if (auto* cached = cast<NSNumber>(_openInMapCache->objectForKey(type)))
        return cached->boolValue();

    Ref<NSURL> temporary = NSURL::fileURLWithPath(NSTemporaryDirectory());
    Ref<NSError> error;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(temporary.get(), &error);
    if (!manager) {
        YJIPresentError(error);
        return false;
    }
    // The name's extension carries the type: for PDF the probe is "dummy.pdf". A type without a
    // preferred extension is probed as plain "dummy".
    Ref<NSString> extension = UTTypeCopyPreferredTagWithClass(type, kUTTagClassFilenameExtension);
    Ref<NSString> probePath = stringByAppendingPathComponent(NSTemporaryDirectory(), NS("dummy"));
    if (extension)
        probePath = NSString::stringWithFormat(NS("%@.%@"), probePath.get(), extension.get());
    Ref<NSURL> probe = NSURL::fileURLWithPath(probePath.get());
    bool directory = conformsTo(type, kUTTypeDirectory);
    Ref<TQSFileInfo> info = manager->fileInfoAtURL_error(probe.get(), &error);
    if (!info) {
        YJIPresentError(error);
        return false;
    }
    // A probe that already exists is used again. A type that conforms to a directory gets a
    // directory, any other an empty file.
    if (!info->exists()) {
        bool made = directory ? manager->createDirectoryAtURL_attributes_error(probe.get(), nullptr, &error) != nullptr
                              : manager->writeData_toURL_atomically_error(NSData::data().get(), probe.get(), true, &error) != nullptr;
        if (!made) {
            YJIPresentError(error);
            return false;
        }
    }

    // The menu needs a view to be presented from: the application delegate's window if it has one,
    // otherwise the key window.
    UIView* window = nullptr;
    if (UIApplication* application = UIApplication::sharedApplication()) {
        NSObject* appDelegate = application->delegate();
        if (appDelegate && respondsToSelector(appDelegate, "window"))
            window = cast<UIWindow>(sendMessage<id>(appDelegate, "window").get());
        if (!window)
            window = application->keyWindow();
    }
    Ref<UIDocumentInteractionController> controller = UIDocumentInteractionController::interactionControllerWithURL(probe.get());
    bool opens = window && controller->presentOpenInMenuFromRect_inView_animated(CGRectZero, window, true);
    if (opens)
        controller->dismissMenuAnimated(false);
    _openInMapCache->setObject_forKey(NSNumber::numberWithBool(opens).get(), type);
    return opens;
}

bool YJIDocumentPicker::_canUseOpenInWithFileItem(TQSDocumentStoreFileItem* item) {
    static bool reported = false;
    if (!std::exchange(reported, true))
        KZFinishPortingLater("the file item does not yet carry a type of its own for exporting");
    // The type is derived from the file name's extension, as for a flat file. When nothing opens
    // that type, one openable export format is enough, for example PDF data from the delegate.
    Ref<NSString> type = TQUTIForFileExtensionIsDirectory(pathExtension(item->fileURL()->path()).get(), false);
    if (type && _canUseOpenInWithExportType(type.get()))
        return true;
    return availableExportTypesForFileItem_withSyncType_exportOptionsType(item, pickerMenuSyncType, openInExportOptionsType)->count() > 0;
}

// The export menu

void YJIDocumentPicker::export_(NSObject* sender) {
    if (!canPerformActions() || selectedFileItemCount() != 1)
        return;
    Ref<TQSDocumentStoreFileItem> item = singleSelectedFileItem();
    if (!_checkFileItemIsExportable(item.get()))
        return;
    Ref<NSURL> url = item->fileURL();
    if (!url)
        return;
    auto sheet = make<YJIActionSheet>(NS("com.tarvelworks.TarvelUI.YJIDocumentPicker.ExportAction"));
    // Each button's block holds the picker, so it stays alive as long as the sheet keeps its
    // buttons. The actions run with a null sender.
    Ref<YJIDocumentPicker> hold = this;
    auto add = [&](NSString* title, void (YJIDocumentPicker::*action)(NSObject*)) {
        sheet->addButtonWithTitle_forAction(title, [hold, action] { (hold.get()->*action)(nullptr); });
    };
    if (MFMailComposeViewController::canSendMail()) {
        // The default list holds at least the document's own file, so its count is 1 or more and
        // mail leads to the choice of formats. Only a delegate that returns an empty list gets
        // emailDocument() directly.
        bool choice = availableExportTypesForFileItem_withSyncType_exportOptionsType(item.get(), pickerMenuSyncType, 0)->count() > 0;
        add(YJILocalizedString(NS("Send via Mail")).get(),
            choice ? &YJIDocumentPicker::emailDocumentChoice : &YJIDocumentPicker::emailDocument);
    }
    if (TQPreference::preferenceForKey(NS("YJIExportEnabled"))->boolValue())
        add(YJILocalizedString(NS("Export")).get(), &YJIDocumentPicker::exportDocument);
    // This check can present and dismiss a menu of its own, so it is done while the sheet is still
    // being built and not yet on screen.
    if (_canUseOpenInWithFileItem(item.get()))
        add(YJILocalizedString(NS("Send to App")).get(), &YJIDocumentPicker::sendToApp);
    if (availableImageExportTypesForFileItem(item.get())->count() > 0)
        add(YJILocalizedString(NS("Copy as Image")).get(), &YJIDocumentPicker::copyAsImage);
    if (delegateAnswers("documentPicker:cameraRollImageForFileItem:"))
        add(YJILocalizedString(NS("Send to Photos")).get(), &YJIDocumentPicker::sendToCameraRoll);
    if (delegateAnswers("documentPicker:printFileItem:fromButton:") && UIPrintInteractionController::isPrintingAvailable())
        add(printTitle().get(), &YJIDocumentPicker::printDocument);
    if (TQSDocumentStore::isUbiquityAccessEnabled()) {
        bool inCloud = NSFileManager::defaultManager()->isUbiquitousItemAtURL(url.get());
        if (inCloud)
            add(YJILocalizedString(NS("Don't Store on iCloud")).get(), &YJIDocumentPicker::moveOutOfCloud);
        else
            add(YJILocalizedString(NS("Store on iCloud")).get(), &YJIDocumentPicker::moveToCloud);
    }
    if (delegateAnswers("documentPicker:addExportActions:")) {
        // The delegate adds its buttons through this object, after the picker's own, and is not
        // handed the sheet itself.
        auto adder = make<YJIDocumentPickerExportActions>(sheet.get());
        sendMessage<void>(_delegate, "documentPicker:addExportActions:", this, static_cast<NSObject*>(adder.get()));
    }
    if (YJIAppController* app = YJIAppController::controller())
        app->showActionSheet_fromSender_animated(sheet.get(), sender, true);
}

void YJIDocumentPicker::exportDocument(NSObject*) { YJISyncMenuController::displayInSheet(); }

// The delegate's own buttons

VORN_DEFINE_CLASS(YJIDocumentPickerExportActions, NSObject)

YJIDocumentPickerExportActions::YJIDocumentPickerExportActions(YJIActionSheet* sheet) : _sheet(sheet) {}

YJIDocumentPickerExportActions::~YJIDocumentPickerExportActions() = default;

void YJIDocumentPickerExportActions::addActionWithTitle(NSString* title, std::function<void()> action) {
    _sheet->addButtonWithTitle_forAction(title, std::move(action));
}
