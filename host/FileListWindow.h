#pragma once

#include <appkit/CollectionView.h>
#include <appkit/Forward.h>
#include <appkit/Window.h>
#include <appkit/WindowController.h>

#include <foundation/Forward.h>

#include <ledgerine/Forward.h>

#include <VelloranForPhotos/kit/MetadataFileFilter.h>
#include <VelloranForPhotos/kit/MetadataFileSort.h>

#include <optional>
#include <vector>

namespace velloran {
class FileCollectionView;
class MetadataFile;
class MetadataFileList;
class PresetPopUpMenu;
class QuickLookWindowController;
} // namespace velloran

namespace host {

// The host's file list: files in a grid of thumbnails, over a file list whose selection the grid's
// follows both ways. Space in the grid opens Quick Look on the selected files; the presets pull-down
// applies the chosen preset to the selected files through the task manager. The file filter and sort
// sheets hang from it: once applied, the grid shows the files that pass the filter, in the sort's order.
// Closing the window ends its sheets as Cancel.
class FileListWindowController : public appkit::WindowController,
                                 public appkit::CollectionViewDataSource,
                                 public appkit::CollectionViewDelegate,
                                 public appkit::WindowDelegate {
    VL_OBJECT(FileListWindowController, appkit::WindowController)
public:
    static constexpr double barHeight = 44;

    const std::vector<foundation::Ref<velloran::MetadataFile>>& allFiles() const { return m_allFiles; }
    const foundation::Ref<velloran::MetadataFileList>& fileList() const { return m_fileList; }
    const foundation::Ref<velloran::FileCollectionView>& collectionView() const { return m_collectionView; }
    const foundation::Ref<appkit::PopUpButton>& presetsButton() const { return m_presetsButton; }
    // Made when Quick Look first opens.
    const foundation::Ref<velloran::QuickLookWindowController>& quickLook() const { return m_quickLook; }

    // The files shown: those that pass the filter, in the sort's order when one is given, else in the
    // order they were given.
    void applyFileFilter(const velloran::MetadataFileFilter& filter);
    void applyFileSort(const velloran::MetadataFileSort& sort);

    // Actions.
    void quickLook(const foundation::Ref<foundation::Object>& sender);
    bool canApplyPreset() const;
    void applyPreset(const foundation::Ref<foundation::Object>& sender);

    int numberOfItemsInSection(appkit::CollectionView& view, int section) override;
    foundation::Ref<appkit::CollectionViewItem>
    itemForRepresentedObjectAt(appkit::CollectionView& view, const appkit::IndexPath& path) override;
    void didSelectItemsAt(appkit::CollectionView& view, const std::set<appkit::IndexPath>& paths) override;
    void didDeselectItemsAt(appkit::CollectionView& view, const std::set<appkit::IndexPath>& paths) override;
    bool windowShouldClose(appkit::Window& window) override;

protected:
    explicit FileListWindowController(std::vector<foundation::Ref<ledgerine::TagEditor>> editors);
    static void registerActions(foundation::ActionTable& table);
    void didInit() override;
    void deinit() override;

private:
    void showFiles();
    void gridSelectionDidChange();
    void listDidChange();
    void updateCount();

    std::vector<foundation::Ref<velloran::MetadataFile>> m_allFiles;
    velloran::MetadataFileFilter m_filter;
    std::optional<velloran::MetadataFileSort> m_sort;
    foundation::Ref<velloran::MetadataFileList> m_fileList;
    foundation::Ref<velloran::FileCollectionView> m_collectionView;
    foundation::Ref<appkit::TextField> m_countField;
    foundation::Ref<appkit::PopUpButton> m_presetsButton;
    foundation::Ref<velloran::PresetPopUpMenu> m_presetMenu;
    foundation::Ref<velloran::QuickLookWindowController> m_quickLook;
    foundation::Ref<foundation::ObserverToken> m_listObserver;
    bool m_syncingSelection{false};
};

} // namespace host
