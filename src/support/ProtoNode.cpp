/*
 * Implements a prototype tree node that stores one runtime class as a persistent member. When
 * cloned, it builds a new object of that class and carries over the prototype's name, type,
 * number, read-only mark, flags, icon id and view class. Copying a prototype itself gives another
 * CProtoNode with the same class. Changing the class through SetObjectRTClass marks the node
 * dirty, while assignment copies it without marking anything.
 */
#include "support/ProtoNode.h"

#include <exception>
#include <memory>

IMPLEMENT_DYNCREATE(CProtoNode, CTreeNode)

CProtoNode::CProtoNode(bool basePart) : CTreeNode(true)
{
    // With basePart true, persistence setup and property registration are skipped; with false they
    // run here, once the tree-node part has been built as a base part.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CProtoNode::CProtoNode(const CProtoNode& other, bool basePart)
    : CTreeNode(other, true), m_pObjectClass(other.m_pObjectClass)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CProtoNode& CProtoNode::operator=(const CProtoNode& other)
{
    if (this == &other)
        return *this;
    CTreeNode::operator=(other);
    m_pObjectClass = other.m_pObjectClass;
    return *this;
}

CProtoNode::~CProtoNode() = default;

void CProtoNode::CreateProps(bool force)
{
    // Properties are registered only once unless forced; the base is forced so that the tree-node
    // members come before New Object Class.
    if (!force && iGetNumProps() != 0)
        return;
    CTreeNode::CreateProps(true);
    AddProp("New Object Class", &m_pObjectClass, RUNTIME_CLASS(CTreeNode));
}

CTreeNode* CProtoNode::pClone() const
{
    try
    {
        // A null class or a class outside the tree-node hierarchy gives null before anything is
        // allocated.
        if (!m_pObjectClass || !m_pObjectClass->IsDerivedFrom(RUNTIME_CLASS(CTreeNode)))
            return nullptr;
        // The unique_ptr frees the object if the cast fails or any setter throws; the caller
        // becomes the owner only at the release below.
        std::unique_ptr<CObject> object(m_pObjectClass->CreateObject());
        auto* node = dynamic_cast<CTreeNode*>(object.get());
        if (!node)
            return nullptr;
        node->SetName(sGetName());
        node->SetType(nGetType());
        node->SetNumber(nGetNumber());
        node->SetReadOnly(bIsReadOnly());
        node->SetFlags(lGetFlags());
        node->SetIconRsrcID(nGetIconRsrcID(false), false);
        node->SetViewRTClass(pGetViewRTClass());
        object.release();
        return node;
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

CTreeNode* CProtoNode::pCloneAsProto() const
{
    try
    {
        return new CProtoNode(*this, false);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

void CProtoNode::SetObjectRTClass(const CRuntimeClass* objectClass)
{
    if (objectClass == m_pObjectClass)
        return;
    m_pObjectClass = objectClass;
    SetDirty(true, false);
}

const CRuntimeClass* CProtoNode::pGetObjectRTClass() const
{
    return m_pObjectClass;
}
