!     The solver program's flux routine: the heat generation of a
!     *DFLUX body load labelled BFNU<n> (or the flux of a face
!     labelled S<face>NU<n>) comes from temperature table n of the
!     deck (heat_tables.c), at the temperature at the integration
!     point. The argument list is the solver's (its dflux.f).
!
      subroutine dflux(flux,sol,kstep,kinc,time,noel,npt,coords,
     &     jltyp,temp,press,loadtype,area,vold,co,lakonl,konl,
     &     ipompc,nodempc,coefmpc,nmpc,ikmpc,ilmpc,iscale,mi,
     &     sti,xstateini,xstate,nstate_,dtime)
!
      implicit none
!
      character*8 lakonl
      character*20 loadtype
!
      integer kstep,kinc,noel,npt,jltyp,konl(20),ipompc(*),nstate_,
     &  nodempc(3,*),nmpc,ikmpc(*),ilmpc(*),iscale,mi(*)
!
      real*8 flux(2),time(2),coords(3),sol,temp,press,vold(0:mi(2),*),
     &  area,co(3,*),coefmpc(*),sti(6,mi(1),*),xstate(nstate_,mi(1),*),
     &  xstateini(nstate_,mi(1),*),dtime,sink
!
      call heattable(loadtype,sol,flux(1),sink)
!
      return
      end
