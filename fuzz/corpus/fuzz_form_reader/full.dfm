// a comment line
object Main: TLoaderForm
  Left = 10
  Top = 20
  Width = 400
  Height = 300
  Caption = 'It''s a '#$263A' form'
  Color = $00FF00
  Font.Name = 'Liberation Sans'
  Font.Height = -13
  Font.Color = clRed
  Font.Charset = ANSI_CHARSET
  Font.Style = [fsBold, fsItalic]
  Position = poDesktopCenter
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  object Info: TLabel
    Left = 5
    Top = 6
    Width = 70
    Height = 13
    Caption = 'Line one'#13'Line two'
    Visible = False
  end
  object Ok: TButton
    Left = 100
    Top = 120
    Width = 90
    Height = 25
    Caption = 'OK'
    Anchors = [akRight, akBottom]
    TabOrder = 3
    OnClick = OkClick
  end
end
