/*
 * Each wrapper owns one library object from construction on and registers itself as that object's
 * event raiser. Every forwarded call goes through lib(). The termination callback moves the object
 * into retired_, and after that lib() throws UsedAfterDone. The Create functions build and
 * initialize a wrapper in one step.
 */
#include "grids/DataViewWrappers.h"

namespace grids {

CXDataView::CXDataView() : dataView_(std::make_unique<datalib::CDataView>())
{
    dataView_->SetEventRaiser(this);
}

CXDataView::~CXDataView()
{
    if (dataView_) {
        // The wrapper is unregistered before Done, so callbacks raised during Done do not reach a
        // wrapper that is being destroyed. After termination the object sits in retired_ and gets
        // no Done here.
        dataView_->SetEventRaiser(nullptr);
        dataView_->Done();
    }
}

datalib::CDataView* CXDataView::lib() const
{
    if (!dataView_)
        throw UsedAfterDone("A data view was used after its Done.");
    return dataView_.get();
}

void CXDataView::Initialize(datalib::CConnection* aConnection)
{
    lib()->Initialize(aConnection);
}

void CXDataView::Done()
{
    if (dataView_)
        dataView_->Done();
}

void CXDataView::SetParent(CXDataView* parent)
{
    parent_ = parent;
    // parent->DataView() is nullptr once the parent's library object has ended, so the library
    // then gets no parent.
    lib()->SetParent(parent ? parent->DataView() : nullptr);
}

void CXDataView::DataView_Terminated()
{
    retired_ = std::move(dataView_);
}

CXViewer::CXViewer() : viewer_(std::make_unique<datalib::CViewer>())
{
    viewer_->SetEventRaiser(this);
}

CXViewer::~CXViewer()
{
    if (viewer_) {
        viewer_->SetEventRaiser(nullptr);
        viewer_->Done();
    }
}

datalib::CViewer* CXViewer::lib() const
{
    if (!viewer_)
        throw UsedAfterDone("A viewer was used after its Done.");
    return viewer_.get();
}

void CXViewer::Initialize(datalib::CConnection* aConnection)
{
    lib()->Initialize(aConnection);
}

void CXViewer::Done()
{
    if (viewer_)
        viewer_->Done();
}

void CXViewer::SetParent(CXViewer* parent)
{
    parent_ = parent;
    lib()->SetParent(parent ? parent->Viewer() : nullptr);
}

void CXViewer::Viewer_Terminated()
{
    retired_ = std::move(viewer_);
}

std::unique_ptr<CXDataView> CreateDataView(datalib::CConnection* aConnection)
{
    auto view = std::make_unique<CXDataView>();
    view->Initialize(aConnection);
    return view;
}

std::unique_ptr<CXViewer> CreateViewer(datalib::CConnection* aConnection)
{
    auto viewer = std::make_unique<CXViewer>();
    viewer->Initialize(aConnection);
    return viewer;
}

}  // namespace grids
